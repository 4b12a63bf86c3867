#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Index.h"

namespace velmora::server {

// The hotline's logged-in sessions in the server's index, shared by every server process on
// it. The browser holds a random token; the index holds only its SHA-256 digest, with the
// account, the token every form of the session must carry (against forged requests) and when
// the session expires. Safe to use from several threads and processes.
class HotlineSessions {
 public:
  struct Session {
    std::string account;
    std::string formToken;
  };
  // A session ends this long after its login.
  static constexpr std::chrono::hours kLifetime{8};

  // Opens the index; throws std::runtime_error when it cannot.
  explicit HotlineSessions(const Index::Where& where);

  // A new session of the account at `now` (seconds since the epoch): its token for the
  // browser's cookie. Expired sessions go with it. Nothing without random bytes. These three
  // throw std::runtime_error when the index fails.
  std::optional<std::string> Begin(const std::string& account, int64_t now);
  // The session of a token, while it lasts.
  std::optional<Session> Find(const std::string& token, int64_t now);
  // Logout: the token is worth nothing from now on.
  void End(const std::string& token);
  // Every session of the account (any case) ends: its password changed.
  void EndAll(const std::string& account);

  // A random token (32 bytes in hex); nothing without random bytes.
  static std::optional<std::string> NewToken();

 private:
  void AddFoldedNames();
  std::unique_ptr<Index> index_;
};

}  // namespace velmora::server
