#pragma once

#include <functional>
#include <string>

#include "platform/host/CredentialCheck.h"

namespace velmora {

// Checks a user name, domain and password against the host's accounts without logging the
// user on. The domain must be empty, ".", the host's name or its workgroup.
class vlmUserCredentials {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  vlmUserCredentials(const CredentialCheck& check, std::string hostName, std::string workgroup);

  bool SSPValidateUser(const std::string& User, const std::string& Domain,
                       const std::string& Password) const;

 private:
  const CredentialCheck& check_;
  std::string hostName_;
  std::string workgroup_;
};

}  // namespace velmora
