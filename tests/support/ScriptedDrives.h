#pragma once

#include <map>
#include <string>

#include "platform/host/NetworkDrives.h"

namespace velmora::testing {

// Network drives from a table: a listed drive is mapped to its remote name, every other drive
// is local. `failSecondLookup` makes the lookup with a large enough buffer fail, as the
// platform's does when the remote side goes away in between.
class ScriptedDrives : public NetworkDrives {
 public:
  int32_t UniversalName(const std::string& path, size_t capacity, std::string& name,
                        size_t& needed) const override {
    std::string remote;
    if (const int32_t code = Connection(path.substr(0, 2), remote); code != 0) return code;
    const std::string universal = remote + path.substr(2);
    needed = universal.size() + 1;
    if (capacity < needed) return netDriveError::kMoreData;
    if (failSecondLookup) return 1208;
    name = universal;
    return 0;
  }
  int32_t Connection(const std::string& drive, std::string& name) const override {
    const auto found = mapped.find(drive);
    if (found == mapped.end()) return netDriveError::kNotConnected;
    name = found->second;
    return 0;
  }

  std::map<std::string, std::string> mapped;  // "N:" -> "\\nas\daten"
  bool failSecondLookup = false;
};

}  // namespace velmora::testing
