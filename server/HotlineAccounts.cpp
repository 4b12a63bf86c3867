#include "HotlineAccounts.h"

#include <stdexcept>

#include "base/TextCompare.h"
#include "db/Workgroup.h"

namespace velmora::server {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS login_failures (account TEXT NOT NULL, address TEXT NOT NULL, "
    "at INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS login_failures_by_account ON login_failures (account, address);";

using Statement = Index::Statement;

}  // namespace

HotlineAccounts::HotlineAccounts(const std::string& dataFolder) : index_(dataFolder, kSchema) {
  std::string reason;
  if (!Workgroup(index_.Handle()).Prepare(reason)) {
    throw std::runtime_error("cannot prepare the accounts in " + dataFolder + ": " + reason);
  }
}

bool HotlineAccounts::Add(const std::string& name, const std::string& password,
                          std::string& error) {
  if (password.size() < kMinPasswordLength) {
    error = "a password has at least 10 characters";
    return false;
  }
  return Workgroup(index_.Handle()).AddAccount(name, password, error);
}

// Every attempt is counted before its password is checked, so attempts racing each other
// count against the limit too. Old attempts go with every new one.
int64_t HotlineAccounts::Attempt(const std::string& name, const std::string& address, int64_t now) {
  Statement forget(index_.Handle(), "DELETE FROM login_failures WHERE at <= ?1");
  forget.Bind(1, now - kFailureWindow.count() * 60).Step();
  Statement add(index_.Handle(),
                "INSERT INTO login_failures (account, address, at) VALUES (?1, ?2, ?3) "
                "RETURNING rowid");
  add.Bind(1, FoldCase(name)).Bind(2, address).Bind(3, now).Step();
  return add.Number(0);
}

int HotlineAccounts::Attempts(const std::string& name, const std::string& address, int64_t now) {
  Statement count(index_.Handle(),
                  "SELECT COUNT(*) FROM login_failures WHERE account = ?1 AND address = ?2 AND "
                  "at > ?3");
  count.Bind(1, FoldCase(name)).Bind(2, address).Bind(3, now - kFailureWindow.count() * 60);
  return count.Step() ? static_cast<int>(count.Number(0)) : 0;
}

void HotlineAccounts::Forget(const std::string& name, const std::string& address, int64_t attempt) {
  Statement forget(index_.Handle(),
                   "DELETE FROM login_failures WHERE rowid = ?3 OR (?3 = 0 AND account = ?1 AND "
                   "address = ?2)");
  forget.Bind(1, FoldCase(name)).Bind(2, address).Bind(3, attempt).Step();
}

HotlineAccounts::Login HotlineAccounts::Check(const std::string& name, const std::string& password,
                                              const std::string& address, int64_t now) {
  try {
    const int64_t attempt = Attempt(name, address, now);
    // A refused attempt is not kept: trying on does not stretch the wait.
    if (Attempts(name, address, now) > kMaxFailures) {
      Forget(name, address, attempt);
      return Login::Limited;
    }
    const Workgroup::Check check = Workgroup(index_.Handle()).Login(name, password);
    if (check == Workgroup::Check::Damaged) return Login::Damaged;
    if (check != Workgroup::Check::Valid) return Login::BadLogin;
    Forget(name, address, 0);
    return Login::Valid;
  } catch (const std::runtime_error&) {
    return Login::Damaged;
  }
}

}  // namespace velmora::server
