#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// What the user reads in a German window when the host or a Windows routine of the tool fails:
// a German text of our own for each error number the tool can meet. Report lines and logs keep
// the English texts; the process's locale stays as it is, so that they do.
class GermanErrorText {
 public:
  // For a host error number (errno); unknown numbers are named with the host's own text.
  static std::string ForHost(int error);
  // For a Windows error number the tool uses (ERROR_ACCESS_DENIED …).
  static std::string ForWindows(int32_t code);
};

}  // namespace velmora
