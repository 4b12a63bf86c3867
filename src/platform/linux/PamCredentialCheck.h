#pragma once

#include "platform/host/CredentialCheck.h"

namespace velmora {

// PAM's authentication step for the service "velmora" (PAM's "other" rules unless the host
// has rules of that name).
class PamCredentialCheck : public CredentialCheck {
 public:
  bool Accepts(const std::string& user, const std::string& password) const override;
};

}  // namespace velmora
