#include "HotlineAccounts.h"

#include <sqlite3.h>

#include <stdexcept>

#include "base/TextCompare.h"
#include "db/Workgroup.h"

namespace velmora::server {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS login_failures (account TEXT NOT NULL, address TEXT NOT NULL, "
    "at INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS login_failures_by_account ON login_failures (account, address);";

struct Statement {
  sqlite3_stmt* handle = nullptr;
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &handle, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(handle); }
  Statement& Text(int at, const std::string& text) {
    sqlite3_bind_text(handle, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Number(int at, int64_t number) {
    sqlite3_bind_int64(handle, at, number);
    return *this;
  }
};

}  // namespace

HotlineAccounts::HotlineAccounts(const std::string& dataFolder) {
  if (sqlite3_open((dataFolder + "/submissions.db").c_str(), &db_) != SQLITE_OK) {
    const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open the index in " + dataFolder + ": " + reason);
  }
  sqlite3_busy_timeout(db_, 5000);
  std::string reason;
  if (sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    reason = sqlite3_errmsg(db_);
  } else {
    Workgroup(db_).Prepare(reason);
  }
  if (!reason.empty()) {
    sqlite3_close(db_);
    throw std::runtime_error("cannot prepare the accounts in " + dataFolder + ": " + reason);
  }
}

HotlineAccounts::~HotlineAccounts() {
  sqlite3_close(db_);
}

bool HotlineAccounts::Add(const std::string& name, const std::string& password,
                          std::string& error) {
  if (password.size() < kMinPasswordLength) {
    error = "a password has at least 10 characters";
    return false;
  }
  return Workgroup(db_).AddAccount(name, password, error);
}

int HotlineAccounts::Failures(const std::string& name, const std::string& address, int64_t now) {
  Statement count(db_,
                  "SELECT COUNT(*) FROM login_failures WHERE account = ?1 AND address = ?2 AND "
                  "at > ?3");
  count.Text(1, FoldCase(name)).Text(2, address).Number(3, now - kFailureWindow.count() * 60);
  return sqlite3_step(count.handle) == SQLITE_ROW ? sqlite3_column_int(count.handle, 0) : 0;
}

void HotlineAccounts::Record(const std::string& name, const std::string& address, int64_t now,
                             bool failed) {
  // Old failures go with every change, so the table stays as small as the window.
  Statement forget(db_,
                   "DELETE FROM login_failures WHERE at <= ?3 OR (?4 = 0 AND account = ?1 AND "
                   "address = ?2)");
  forget.Text(1, FoldCase(name))
      .Text(2, address)
      .Number(3, now - kFailureWindow.count() * 60)
      .Number(4, failed ? 1 : 0);
  sqlite3_step(forget.handle);
  if (!failed) return;
  Statement add(db_, "INSERT INTO login_failures (account, address, at) VALUES (?1, ?2, ?3)");
  add.Text(1, FoldCase(name)).Text(2, address).Number(3, now);
  sqlite3_step(add.handle);
}

HotlineAccounts::Login HotlineAccounts::Check(const std::string& name, const std::string& password,
                                              const std::string& address, int64_t now) {
  try {
    if (Failures(name, address, now) >= kMaxFailures) return Login::Limited;
    const Workgroup::Check check = Workgroup(db_).Login(name, password);
    if (check == Workgroup::Check::Damaged) return Login::Damaged;
    Record(name, address, now, check != Workgroup::Check::Valid);
    return check == Workgroup::Check::Valid ? Login::Valid : Login::BadLogin;
  } catch (const std::runtime_error&) {
    return Login::Damaged;
  }
}

}  // namespace velmora::server
