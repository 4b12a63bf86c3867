#pragma once

#include <string>
#include <vector>

#include "platform/host/HostSamba.h"

namespace velmora {

// The programs of Samba that LinuxSamba runs.
struct SambaPrograms {
  std::string net = "/usr/bin/net";
  std::string client = "smbclient";  // a name is looked up in PATH
};

// Samba's `net usershare` and `smbclient -M`, run without a shell and with a time limit.
class LinuxSamba : public HostSamba {
 public:
  using Programs = SambaPrograms;

  // `settingsFile` empty means Samba's own; another is handed to the tools.
  explicit LinuxSamba(std::string settingsFile = "", Programs programs = {})
      : settingsFile_(std::move(settingsFile)), programs_(std::move(programs)) {}

  bool Installed() const override;
  std::optional<std::string> UserShares() const override;
  bool AddUserShare(const std::string& name, const std::string& hostFolder,
                    const std::string& remark) const override;
  bool DeleteUserShare(const std::string& name) const override;
  int32_t SendMessage(const std::string& recipient, const std::string& message) const override;

 private:
  // A Samba program with the settings file, when one is given.
  std::vector<std::string> Command(const std::string& program) const;
  // Runs `net [-s settings] usershare ...`: its exit code, with its standard output.
  int UserShare(const std::vector<std::string>& arguments, std::string* output) const;

  std::string settingsFile_;
  Programs programs_;
};

}  // namespace velmora
