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

int HotlineAccounts::Failures(const std::string& name, const std::string& address, int64_t now) {
  Statement count(index_.Handle(),
                  "SELECT COUNT(*) FROM login_failures WHERE account = ?1 AND address = ?2 AND "
                  "at > ?3");
  count.Bind(1, FoldCase(name)).Bind(2, address).Bind(3, now - kFailureWindow.count() * 60);
  return count.Step() ? static_cast<int>(count.Number(0)) : 0;
}

void HotlineAccounts::Record(const std::string& name, const std::string& address, int64_t now,
                             bool failed) {
  // Old failures go with every change, so the table stays as small as the window.
  Statement forget(index_.Handle(),
                   "DELETE FROM login_failures WHERE at <= ?3 OR (?4 = 0 AND account = ?1 AND "
                   "address = ?2)");
  forget.Bind(1, FoldCase(name))
      .Bind(2, address)
      .Bind(3, now - kFailureWindow.count() * 60)
      .Bind(4, int64_t{failed ? 1 : 0})
      .Step();
  if (!failed) return;
  Statement add(index_.Handle(),
                "INSERT INTO login_failures (account, address, at) VALUES (?1, ?2, ?3)");
  add.Bind(1, FoldCase(name)).Bind(2, address).Bind(3, now).Step();
}

HotlineAccounts::Login HotlineAccounts::Check(const std::string& name, const std::string& password,
                                              const std::string& address, int64_t now) {
  try {
    if (Failures(name, address, now) >= kMaxFailures) return Login::Limited;
    const Workgroup::Check check = Workgroup(index_.Handle()).Login(name, password);
    if (check == Workgroup::Check::Damaged) return Login::Damaged;
    Record(name, address, now, check != Workgroup::Check::Valid);
    return check == Workgroup::Check::Valid ? Login::Valid : Login::BadLogin;
  } catch (const std::runtime_error&) {
    return Login::Damaged;
  }
}

}  // namespace velmora::server
