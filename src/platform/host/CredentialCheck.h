#pragma once

#include <string>

namespace velmora {

// The host's own check of a local account's password, without logging the user on.
class CredentialCheck {
 public:
  virtual ~CredentialCheck() = default;
  virtual bool Accepts(const std::string& user, const std::string& password) const = 0;
};

}  // namespace velmora
