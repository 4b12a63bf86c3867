#pragma once

#include <functional>
#include <string>

#include "platform/files/PathMap.h"

namespace velmora {

// The version number of a program file of the machine.
class vlmFileInfo {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  explicit vlmFileInfo(const PathMap& paths) : paths_(paths) {}

  // "5.2.0.123", or with `Normalize` "0005.0002.0000.0123"; empty without version information.
  std::string FileVersion(const std::string& PathName, bool Normalize = true) const;

 private:
  const PathMap& paths_;
};

}  // namespace velmora
