/*
 * Derives salted scrypt hashes through OpenSSL and checks or stores workgroup accounts in the
 * SQLite table Accounts. AddAccount creates the table through Prepare, draws a random salt and
 * writes a hash at the current cost. Login looks up the name, rebuilds the hash with the salt and
 * cost stored in that row, and compares it with the stored hash. A process-wide list of recently
 * proven logins lets later checks of the same unchanged account skip the slow hashing. Login does
 * not create the table: on a file without one, preparing its query fails and the answer is
 * Damaged.
 */
#include "db/Workgroup.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace velmora {
namespace {

constexpr size_t kHashBytes = 32;
constexpr int kBlockSize = 8;
// A file may ask for more work than new hashes take, but not for unbounded time or memory.
constexpr int kMaxCostLog2 = 18;
// With block size 8, scrypt needs about 128·8·2^cost bytes. That is 16 MiB at the cost of new
// hashes (14) and 256 MiB at the ceiling of 18, both within this limit.
constexpr uint64_t kMaxMemory = 512ull * 1024 * 1024;
constexpr size_t kMaxNameLength = 64;
// At most this many proven logins are kept; past it, the oldest one is dropped first.
constexpr size_t kRememberedLogins = 16;

// COLLATE NOCASE on the key makes both the lookup in Login and INSERT OR REPLACE in AddAccount
// match names regardless of ASCII case.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS Accounts (Name TEXT PRIMARY KEY COLLATE NOCASE, "
    "Salt BLOB NOT NULL, Hash BLOB NOT NULL, CostLog2 INTEGER NOT NULL)";

using Blob = std::vector<unsigned char>;

std::optional<Blob> Derive(const std::string& password, const Blob& salt, int costLog2) {
  // Costs outside 1..18 are refused before OpenSSL runs, so a stored CostLog2 out of range makes
  // Login answer Damaged rather than hash for an unbounded time.
  if (costLog2 < 1 || costLog2 > kMaxCostLog2) return std::nullopt;
  Blob key(kHashBytes);
  if (EVP_PBE_scrypt(password.data(), password.size(), salt.data(), salt.size(),
                     uint64_t{1} << costLog2, kBlockSize, 1, kMaxMemory, key.data(),
                     key.size()) != 1) {
    return std::nullopt;
  }
  return key;
}

// Logins already proven in this process: every database of a product checks the same one, and
// each hash costs tens of milliseconds by design. A login is remembered with the stored salt and
// hash it was proven against, so a changed account is checked anew.
class ProvenLogins {
 public:
  // A linear search is enough, since the list never holds more than 16 keys.
  bool Has(const std::string& key) {
    const std::lock_guard lock(mutex_);
    return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
  }
  void Add(std::string key) {
    const std::lock_guard lock(mutex_);
    keys_.push_back(std::move(key));
    if (keys_.size() > kRememberedLogins) keys_.pop_front();
  }

 private:
  std::mutex mutex_;
  std::deque<std::string> keys_;
};

// A function-local static gives one list for the whole process, built on first use.
ProvenLogins& Proven() {
  static ProvenLogins proven;
  return proven;
}

// A NULL column gives a null pointer and zero bytes, so the result is an empty Blob, which the
// size checks in Login then reject as Damaged.
Blob ColumnBlob(sqlite3_stmt* statement, int column) {
  const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
  return Blob(bytes, bytes + sqlite3_column_bytes(statement, column));
}

// Finalizes the statement on every return path. Finalizing a null handle, left when prepare
// failed, does nothing.
struct Statement {
  sqlite3_stmt* handle = nullptr;
  ~Statement() { sqlite3_finalize(handle); }
};

}  // namespace

std::optional<std::vector<unsigned char>> Workgroup::Hash(const std::string& password,
                                                          const std::vector<unsigned char>& salt,
                                                          int costLog2) {
  return Derive(password, salt, costLog2);
}

Workgroup::Check Workgroup::Login(const std::string& user, const std::string& password) const {
  Statement query;
  if (sqlite3_prepare_v2(handle_, "SELECT Salt, Hash, CostLog2 FROM Accounts WHERE Name = ?1", -1,
                         &query.handle, nullptr) != SQLITE_OK) {
    return Check::Damaged;
  }
  sqlite3_bind_text(query.handle, 1, user.data(), static_cast<int>(user.size()), SQLITE_STATIC);
  const int step = sqlite3_step(query.handle);
  if (step == SQLITE_DONE) {
    // As slow as a wrong password: the time of the answer does not tell which names exist.
    Derive(password, Blob(kSaltBytes), kCostLog2);
    return Check::BadLogin;
  }
  if (step != SQLITE_ROW) return Check::Damaged;
  const Blob salt = ColumnBlob(query.handle, 0);
  const Blob stored = ColumnBlob(query.handle, 1);
  const int costLog2 = sqlite3_column_int(query.handle, 2);
  // Only a 16-byte salt and a 32-byte hash are accepted, so a row written in another format is
  // reported as Damaged, not as a wrong password.
  if (salt.size() != kSaltBytes || stored.size() != kHashBytes) return Check::Damaged;

  // Salt and hash have the fixed lengths checked above, so the key splits back into salt, hash and
  // password in only one way. A new salt or hash for the account gives a new key that is not
  // found.
  std::string remembered(salt.begin(), salt.end());
  remembered.append(stored.begin(), stored.end());
  remembered += password;
  if (Proven().Has(remembered)) return Check::Valid;
  const std::optional<Blob> derived = Derive(password, salt, costLog2);
  if (!derived) return Check::Damaged;
  // CRYPTO_memcmp takes the same time wherever the bytes first differ.
  if (CRYPTO_memcmp(derived->data(), stored.data(), kHashBytes) != 0) return Check::BadLogin;
  Proven().Add(std::move(remembered));
  return Check::Valid;
}

bool Workgroup::Prepare(std::string& error) const {
  if (sqlite3_exec(handle_, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  error = sqlite3_errmsg(handle_);
  return false;
}

bool Workgroup::AddAccount(const std::string& user, const std::string& password,
                           std::string& error) const {
  // Each byte is tested, so a multibyte UTF-8 name passes, and its length counts in bytes against
  // the 64-byte limit.
  const bool control = std::any_of(user.begin(), user.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  if (user.empty() || user.size() > kMaxNameLength || control) {
    error = "account names have 1 to 64 characters, none of them a control character";
    return false;
  }
  if (!Prepare(error)) return false;
  Blob salt(kSaltBytes);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
    error = "no random bytes for the salt";
    return false;
  }
  const std::optional<Blob> hash = Derive(password, salt, kCostLog2);
  if (!hash) {
    error = "the password could not be hashed";
    return false;
  }
  Statement insert;
  // With the NOCASE key, adding "ADMIN" replaces the row of "Admin", including its salt, hash and
  // cost.
  if (sqlite3_prepare_v2(handle_, "INSERT OR REPLACE INTO Accounts VALUES (?1, ?2, ?3, ?4)", -1,
                         &insert.handle, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(handle_);
    return false;
  }
  sqlite3_bind_text(insert.handle, 1, user.data(), static_cast<int>(user.size()), SQLITE_STATIC);
  sqlite3_bind_blob(insert.handle, 2, salt.data(), static_cast<int>(salt.size()), SQLITE_STATIC);
  sqlite3_bind_blob(insert.handle, 3, hash->data(), static_cast<int>(hash->size()), SQLITE_STATIC);
  // New rows always store kCostLog2. Rows written at another cost keep it, since Login reads the
  // cost from each row.
  sqlite3_bind_int(insert.handle, 4, kCostLog2);
  if (sqlite3_step(insert.handle) != SQLITE_DONE) {
    error = sqlite3_errmsg(handle_);
    return false;
  }
  return true;
}

}  // namespace velmora
