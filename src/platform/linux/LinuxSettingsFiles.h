#pragma once

#include <cstdint>
#include <string>

#include "platform/host/HostSettingsFiles.h"

namespace velmora {

// Where the host keeps its settings files.
struct SettingsFilePaths {
  std::string samba = "/etc/samba/smb.conf";
  std::string kerberos = "/etc/krb5.conf";
  std::string sssd = "/etc/sssd/sssd.conf";
};

// The settings files where Debian keeps them, or where a test puts its own.
class LinuxSettingsFiles : public HostSettingsFiles {
 public:
  using Paths = SettingsFilePaths;
  // Settings files are small: a longer one is not read.
  static constexpr uint64_t kMaxBytes = 1u << 20;

  explicit LinuxSettingsFiles(Paths paths = {}) : paths_(std::move(paths)) {}

  std::string Text(Which file) const override;

 private:
  Paths paths_;
};

}  // namespace velmora
