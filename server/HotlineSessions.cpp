/*
 * Keeps the hotline's login sessions in an index table keyed by the SHA-256 digest of each browser
 * token, so the table never holds a token a cookie could carry. Begin draws two random tokens,
 * prunes expired rows and inserts one row. Find and End digest the presented token again to reach
 * its row, and EndAll removes rows by the account's folded name. The constructor opens the table
 * and adds the folded column before any of these run.
 */
#include "HotlineSessions.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

#include "base/TextCompare.h"
#include "codec/vlmCodeHex.h"

namespace velmora::server {
namespace {

// token_digest is the primary key, so a token has at most one row; folded may be NULL here, and
// AddFoldedNames deletes every such row at each open.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS hotline_sessions (token_digest TEXT PRIMARY KEY, "
    "account TEXT NOT NULL, form_token TEXT NOT NULL, expires BIGINT NOT NULL, folded TEXT)";
constexpr size_t kTokenBytes = 32;

// Hex text of the SHA-256 of the token: EVP_Digest sets length to 32, so the result is 64 hex
// digits, the same text for the same token in Begin, Find and End.
std::string Digest(const std::string& token) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(token.data(), token.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return vlmCodeHex().EnCodeB2S(Bytes(digest.begin(), digest.begin() + length));
}

using Statement = Index::Statement;

}  // namespace

HotlineSessions::HotlineSessions(const Index::Where& where)
    : index_(Index::Open(where, kSchema, kSchema)) {
  AddFoldedNames();
}

// Sessions of stores from before they kept the account's folded name cannot be told apart by
// it: they end, and their users log in anew.
void HotlineSessions::AddFoldedNames() {
  if (index_->Kind() == Index::Dialect::PostgreSQL) {
    index_->Execute("ALTER TABLE hotline_sessions ADD COLUMN IF NOT EXISTS folded TEXT");
  } else {
    Statement columns(*index_,
                      "SELECT COUNT(*) FROM pragma_table_info('hotline_sessions') WHERE name = "
                      "'folded'");
    if (columns.Step() && columns.Number(0) == 0) {
      index_->Execute("ALTER TABLE hotline_sessions ADD COLUMN folded TEXT");
    }
  }
  index_->Execute("DELETE FROM hotline_sessions WHERE folded IS NULL");
}

std::optional<std::string> HotlineSessions::Begin(const std::string& account, int64_t now) {
  const auto token = NewToken();
  const auto formToken = NewToken();
  if (!token || !formToken) return std::nullopt;
  // Expired rows are removed only here; Find also requires expires > now, so a row past its time
  // is never returned even while it remains.
  Statement expired(*index_, "DELETE FROM hotline_sessions WHERE expires <= ?1");
  expired.Bind(1, now).Step();
  Statement add(*index_,
                "INSERT INTO hotline_sessions (token_digest, account, form_token, expires, "
                "folded) VALUES (?1, ?2, ?3, ?4, ?5)");
  // Only the digest is stored, and the plain token goes back to the caller. With now = 1000,
  // expires = 1000 + 28800 = 29800: Find at 29800 fails, and a Begin at 29800 deletes the row.
  add.Bind(1, Digest(*token))
      .Bind(2, account)
      .Bind(3, *formToken)
      .Bind(4, now + std::chrono::seconds(kLifetime).count())
      .Bind(5, FoldCase(account))
      .Step();
  return token;
}

std::optional<HotlineSessions::Session> HotlineSessions::Find(const std::string& token,
                                                              int64_t now) {
  Statement find(*index_,
                 "SELECT account, form_token FROM hotline_sessions WHERE token_digest = ?1 AND "
                 "expires > ?2");
  if (!find.Bind(1, Digest(token)).Bind(2, now).Step()) return std::nullopt;
  return Session{find.Text(0), find.Text(1)};
}

void HotlineSessions::EndAll(const std::string& account) {
  // Folded as the accounts fold names: a database's own lower() folds by other rules.
  Statement end(*index_, "DELETE FROM hotline_sessions WHERE folded = ?1");
  end.Bind(1, FoldCase(account)).Step();
}

std::optional<std::string> HotlineSessions::NewToken() {
  std::array<unsigned char, kTokenBytes> bytes{};
  // RAND_bytes returns 1 only on success; 32 bytes become 64 hex digits.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return std::nullopt;
  return vlmCodeHex().EnCodeB2S(Bytes(bytes.begin(), bytes.end()));
}

void HotlineSessions::End(const std::string& token) {
  Statement end(*index_, "DELETE FROM hotline_sessions WHERE token_digest = ?1");
  end.Bind(1, Digest(token)).Step();
}

}  // namespace velmora::server
