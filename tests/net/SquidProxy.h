#pragma once

#include <sys/types.h>

#include <string>

#include "support/TempFolder.h"

namespace velmora::testing {

// A real squid on an ephemeral port of 127.0.0.1 that lets through only requests with the
// basic login of one user, checked by its NCSA password-file helper. Every request it
// handles is one line of its access log.
class SquidProxy {
 public:
  SquidProxy(const std::string& user, const std::string& password);
  ~SquidProxy();
  SquidProxy(const SquidProxy&) = delete;
  SquidProxy& operator=(const SquidProxy&) = delete;

  // "127.0.0.1:port"
  std::string Address() const;
  // Requests squid logged so far, after waiting up to two seconds for `expected` of them; with a
  // user, only those let through with that user's login.
  int LoggedRequests(int expected, const std::string& user = "") const;

 private:
  void WriteConfiguration(const std::string& user, const std::string& password) const;
  void Start();

  TempFolder folder_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace velmora::testing
