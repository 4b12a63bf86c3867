#pragma once

#include "base/LogFiles.h"

namespace velmora {

// Log files on the host's disk; temporary files in $TMPDIR, else /tmp.
class LinuxLogFiles : public LogFiles {
 public:
  int64_t Size(const std::string& path) const override;
  bool Append(const std::string& path, std::string_view text, bool empty) const override;
  std::string TempFolder() const override;
};

}  // namespace velmora
