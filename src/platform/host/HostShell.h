#pragma once

#include <string>
#include <string_view>

namespace velmora {

// What the desktop's shell does for the tool: start a program, open an address in the user's
// standard browser. Each answers "" once done, else the reason in words for the user.
class HostShell {
 public:
  virtual ~HostShell() = default;

  // Puts the program at the host path (the whole file or nothing, in a folder made for it if
  // need be; only its owner may read, write or run it) and starts it to run on by itself.
  virtual std::string InstallAndStart(const std::string& path, std::string_view program) = 0;
  virtual std::string OpenAddress(const std::string& url) = 0;
};

}  // namespace velmora
