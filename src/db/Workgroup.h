#pragma once

#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace velmora {

// The workgroup file that guards a product's databases (KRSEC.MDW): a SQLite database of our
// own format whose table "Accounts" holds each account's name (compared without regard to
// case, as Jet does) and a salted scrypt hash of its password with the hash's cost.
class Workgroup {
 public:
  enum class Check { Valid, BadLogin, Damaged };

  explicit Workgroup(sqlite3* handle) : handle_(handle) {}

  // Creates the table when the file has none. False with the reason in `error`.
  bool Prepare(std::string& error) const;
  // Whether the account exists and the password is its own.
  Check Login(const std::string& user, const std::string& password) const;
  // Creates the table when the file has none and stores the account, replacing the password
  // of an account of that name. False with the reason in `error`.
  bool AddAccount(const std::string& user, const std::string& password, std::string& error) const;

  // The cost of new hashes: 2^kCostLog2 rounds of 8-block scrypt.
  static constexpr int kCostLog2 = 14;
  static constexpr size_t kSaltBytes = 16;
  // The salted scrypt hash of a password (32 bytes), as the accounts keep it; nothing for a
  // cost out of range or when OpenSSL fails.
  static std::optional<std::vector<unsigned char>> Hash(const std::string& password,
                                                        const std::vector<unsigned char>& salt,
                                                        int costLog2);

 private:
  sqlite3* handle_;
};

}  // namespace velmora
