/*
 * Keeps hotline accounts and failed logins in two tables of the index. Names are keyed by
 * FoldCase, and passwords are stored as a hex salt and Workgroup::Hash result with their cost. On
 * SQLite the constructor first copies accounts from an Accounts table, then Refold repairs keys
 * that differ from FoldCase. Check runs Attempt, Attempts and Verify in that order. Forget then
 * removes the refused attempt, or after a valid login every failure of that account and address.
 */
#include "HotlineAccounts.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "HotlineSessions.h"
#include "base/TextCompare.h"
#include "codec/vlmCodeHex.h"
#include "db/Workgroup.h"

namespace velmora::server {
namespace {

// There is one row per counted attempt; its random mark lets one row be removed alone, and the
// index serves counts by account and address.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS hotline_accounts (folded TEXT PRIMARY KEY, name TEXT NOT NULL, "
    "salt TEXT NOT NULL, hash TEXT NOT NULL, cost INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS hotline_login_failures (account TEXT NOT NULL, "
    "address TEXT NOT NULL, at BIGINT NOT NULL, attempt TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS hotline_login_failures_by_account ON hotline_login_failures "
    "(account, address);";
constexpr size_t kMaxNameLength = 64;

using Statement = Index::Statement;
using Blob = std::vector<unsigned char>;

std::string Hex(const Blob& bytes) {
  return vlmCodeHex().EnCodeB2S(Bytes(bytes.begin(), bytes.end()));
}

Blob Unhex(const std::string& text) {
  const Bytes bytes = vlmCodeHex().DeCodeS2B(text);
  return Blob(bytes.begin(), bytes.end());
}

}  // namespace

HotlineAccounts::HotlineAccounts(const Index::Where& where)
    : index_(Index::Open(where, kSchema, kSchema)) {
  // The earlier table is looked up in sqlite_master, so only an SQLite index is searched for it.
  if (index_->Kind() == Index::Dialect::SQLite) TakeEarlierAccounts();
  Refold();
}

// Accounts of stores that kept them in the table of the product's workgroup format.
void HotlineAccounts::TakeEarlierAccounts() {
  Statement earlier(
      *index_, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'Accounts'");
  if (!earlier.Step() || earlier.Number(0) == 0) return;
  // hex() turns the stored blobs into the hex text this table keeps; DO NOTHING leaves an account
  // already present under that folded key unchanged on every later open.
  Statement accounts(*index_, "SELECT Name, hex(Salt), hex(Hash), CostLog2 FROM Accounts");
  while (accounts.Step()) {
    Statement take(*index_,
                   "INSERT INTO hotline_accounts VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT "
                   "(folded) DO NOTHING");
    take.Bind(1, FoldCase(accounts.Text(0)))
        .Bind(2, accounts.Text(0))
        .Bind(3, accounts.Text(1))
        .Bind(4, accounts.Text(2))
        .Bind(5, accounts.Number(3))
        .Step();
  }
}

// Accounts taken over by a database's own lower() have keys that logins never look for (it
// folds other letters than ours): they get the key of their name.
void HotlineAccounts::Refold() {
  // Mismatches are collected first, and the select is finished before any row is updated.
  std::vector<std::pair<std::string, std::string>> wrong;
  {
    Statement accounts(*index_, "SELECT folded, name FROM hotline_accounts");
    while (accounts.Step()) {
      if (accounts.Text(0) != FoldCase(accounts.Text(1))) {
        wrong.emplace_back(accounts.Text(0), FoldCase(accounts.Text(1)));
      }
    }
  }
  for (const auto& [key, folded] : wrong) {
    // NOT EXISTS leaves a row unchanged when its proper key already belongs to another account,
    // since folded is the primary key.
    Statement refold(*index_,
                     "UPDATE hotline_accounts SET folded = ?2 WHERE folded = ?1 AND NOT EXISTS "
                     "(SELECT 1 FROM hotline_accounts WHERE folded = ?2)");
    refold.Bind(1, key).Bind(2, folded).Step();
  }
}

bool HotlineAccounts::Add(const std::string& name, const std::string& password,
                          std::string& error) {
  // The 64 limit counts bytes, and only bytes below 0x20 are refused, so a multi-byte UTF-8 name
  // passes with fewer than 64 characters.
  const bool control = std::any_of(name.begin(), name.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  if (name.empty() || name.size() > kMaxNameLength || control) {
    error = "account names have 1 to 64 characters, none of them a control character";
    return false;
  }
  if (password.size() < kMinPasswordLength) {
    error = "a password has at least 10 characters";
    return false;
  }
  Blob salt(Workgroup::kSaltBytes);
  // When RAND_bytes fails no hash is made, so no account is stored with an unfilled salt.
  const auto hash = RAND_bytes(salt.data(), static_cast<int>(salt.size())) == 1
                        ? Workgroup::Hash(password, salt, Workgroup::kCostLog2)
                        : std::nullopt;
  if (!hash) {
    error = "the password could not be hashed";
    return false;
  }
  // An existing account of the same folded name takes the new spelling, salt, hash and cost.
  try {
    Statement store(
        *index_,
        "INSERT INTO hotline_accounts VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (folded) "
        "DO UPDATE SET name = excluded.name, salt = excluded.salt, hash = excluded.hash, "
        "cost = excluded.cost");
    store.Bind(1, FoldCase(name))
        .Bind(2, name)
        .Bind(3, Hex(salt))
        .Bind(4, Hex(*hash))
        .Bind(5, int64_t{Workgroup::kCostLog2})
        .Step();
  } catch (const std::runtime_error& failure) {
    error = failure.what();
    return false;
  }
  return true;
}

// Every attempt is counted before its password is checked, so attempts racing each other
// count against the limit too. Old attempts go with every new one.
std::string HotlineAccounts::Attempt(const std::string& name, const std::string& address,
                                     int64_t now) {
  Statement forget(*index_, "DELETE FROM hotline_login_failures WHERE at <= ?1");
  // Rows at or before now minus 900 seconds are deleted, e.g. at now = 10000 those with at <=
  // 9100.
  forget.Bind(1, now - kFailureWindow.count() * 60).Step();
  // The random token marks this row so that Forget can remove exactly it later.
  const std::string attempt = HotlineSessions::NewToken().value_or("");
  if (attempt.empty()) throw std::runtime_error("no random bytes");
  Statement add(*index_, "INSERT INTO hotline_login_failures VALUES (?1, ?2, ?3, ?4)");
  add.Bind(1, FoldCase(name)).Bind(2, address).Bind(3, now).Bind(4, attempt).Step();
  return attempt;
}

int HotlineAccounts::Attempts(const std::string& name, const std::string& address, int64_t now) {
  Statement count(*index_,
                  "SELECT COUNT(*) FROM hotline_login_failures WHERE account = ?1 AND "
                  "address = ?2 AND at > ?3");
  count.Bind(1, FoldCase(name)).Bind(2, address).Bind(3, now - kFailureWindow.count() * 60);
  return count.Step() ? static_cast<int>(count.Number(0)) : 0;
}

void HotlineAccounts::Forget(const std::string& name, const std::string& address,
                             const std::string& attempt) {
  // With a mark only that row goes; with an empty mark, ?3 = '' holds and every row of the account
  // and address goes.
  Statement forget(*index_,
                   "DELETE FROM hotline_login_failures WHERE attempt = ?3 OR (?3 = '' AND "
                   "account = ?1 AND address = ?2)");
  forget.Bind(1, FoldCase(name)).Bind(2, address).Bind(3, attempt).Step();
}

// An unknown name takes as long as a wrong password: the answer's time does not tell which
// names exist.
HotlineAccounts::Login HotlineAccounts::Verify(const std::string& name,
                                               const std::string& password) {
  Statement find(*index_, "SELECT salt, hash, cost FROM hotline_accounts WHERE folded = ?1");
  if (!find.Bind(1, FoldCase(name)).Step()) {
    // The hash is computed and dropped only to spend the same work as a real check.
    Workgroup::Hash(password, Blob(Workgroup::kSaltBytes), Workgroup::kCostLog2);
    return Login::BadLogin;
  }
  const Blob stored = Unhex(find.Text(1));
  const auto hash =
      Workgroup::Hash(password, Unhex(find.Text(0)), static_cast<int>(find.Number(2)));
  // A failed hash, or one whose length differs from the stored one, means a damaged row rather
  // than a wrong password.
  if (!hash || hash->size() != stored.size()) return Login::Damaged;
  return CRYPTO_memcmp(hash->data(), stored.data(), stored.size()) == 0 ? Login::Valid
                                                                        : Login::BadLogin;
}

HotlineAccounts::Login HotlineAccounts::Check(const std::string& name, const std::string& password,
                                              const std::string& address, int64_t now) {
  try {
    // The count includes this attempt's own row, e.g. with five failures already in the window it
    // makes six, which exceeds kMaxFailures.
    const std::string attempt = Attempt(name, address, now);
    // A refused attempt is not kept: trying on does not stretch the wait.
    if (Attempts(name, address, now) > kMaxFailures) {
      Forget(name, address, attempt);
      return Login::Limited;
    }
    const Login login = Verify(name, password);
    // Only a valid login clears the account's failures from this address; a bad password leaves
    // its row counted.
    if (login == Login::Valid) Forget(name, address, "");
    return login;
  } catch (const std::runtime_error&) {
    return Login::Damaged;
  }
}

std::vector<std::string> HotlineAccounts::Names() {
  std::vector<std::string> names;
  // Ordering by the folded key sorts names without regard to case.
  Statement accounts(*index_, "SELECT name FROM hotline_accounts ORDER BY folded");
  while (accounts.Step()) names.push_back(accounts.Text(0));
  return names;
}

bool HotlineAccounts::Known(const std::string& name) {
  Statement find(*index_, "SELECT COUNT(*) FROM hotline_accounts WHERE folded = ?1");
  return find.Bind(1, FoldCase(name)).Step() && find.Number(0) > 0;
}

bool HotlineAccounts::Unlock(const std::string& name) {
  if (!Known(name)) return false;
  Statement forget(*index_, "DELETE FROM hotline_login_failures WHERE account = ?1");
  forget.Bind(1, FoldCase(name)).Step();
  return true;
}

bool HotlineAccounts::Remove(const std::string& name) {
  // Unlock confirms the account exists and clears its failures from every address before the
  // account row is deleted.
  if (!Unlock(name)) return false;
  Statement remove(*index_, "DELETE FROM hotline_accounts WHERE folded = ?1");
  remove.Bind(1, FoldCase(name)).Step();
  return true;
}

}  // namespace velmora::server
