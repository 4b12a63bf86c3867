#pragma once

#include "platform/host/HostShell.h"

namespace velmora {

// Programs started detached through posix_spawn; addresses opened with xdg-open.
class LinuxShell : public HostShell {
 public:
  std::string InstallAndStart(const std::string& path, std::string_view program) override;
  std::string OpenAddress(const std::string& url) override;
};

}  // namespace velmora
