#pragma once

#include <string>

namespace velmora {

// The host's settings files that the program reads as texts: Samba's, Kerberos's and SSSD's.
class HostSettingsFiles {
 public:
  enum class Which { Samba, Kerberos, Sssd };

  virtual ~HostSettingsFiles() = default;
  // The file's text; "" when there is none or it cannot be read.
  virtual std::string Text(Which file) const = 0;
};

}  // namespace velmora
