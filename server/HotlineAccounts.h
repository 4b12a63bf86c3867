#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Index.h"

namespace velmora::server {

// The hotline's accounts in the server's index: each name (compared without regard to case)
// with a salted scrypt hash of its password, never the password itself, and the failed logins
// of the last quarter of an hour by account and client address. Safe to use from several
// threads and processes.
class HotlineAccounts {
 public:
  enum class Login { Valid, BadLogin, Limited, Damaged };

  // At most this many failed logins per account and address within kFailureWindow; further
  // attempts are refused without checking the password until the oldest failure is that old.
  static constexpr int kMaxFailures = 5;
  static constexpr std::chrono::minutes kFailureWindow{15};

  // Opens the index; throws std::runtime_error when it cannot.
  explicit HotlineAccounts(const Index::Where& where);

  // Adds the account, or gives an existing one of that name (any case) the new password. Names
  // have 1 to 64 characters, no control characters; passwords at least 10 characters. False
  // with the reason in `error`.
  bool Add(const std::string& name, const std::string& password, std::string& error);
  // A login from `address` at `now` (seconds since the epoch); a failure is counted for the
  // account and the address (counted before the password is checked, so that attempts at the
  // same time count too), a success forgets their failures.
  Login Check(const std::string& name, const std::string& password, const std::string& address,
              int64_t now);

  // The names of the accounts, in their own case, sorted.
  std::vector<std::string> Names();
  // Forgets the account's failed logins from every address: it is no longer locked. False for
  // an unknown account.
  bool Unlock(const std::string& name);
  // Removes the account; false for an unknown one. Its sessions are ended by the caller.
  bool Remove(const std::string& name);

  static constexpr size_t kMinPasswordLength = 10;

 private:
  void TakeEarlierAccounts();
  void Refold();
  bool Known(const std::string& name);
  // Counts an attempt; its mark.
  std::string Attempt(const std::string& name, const std::string& address, int64_t now);
  int Attempts(const std::string& name, const std::string& address, int64_t now);
  // One attempt, or with an empty mark all of the account and address.
  void Forget(const std::string& name, const std::string& address, const std::string& attempt);
  Login Verify(const std::string& name, const std::string& password);

  std::unique_ptr<Index> index_;
};

}  // namespace velmora::server
