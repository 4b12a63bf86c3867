#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/files/PathMap.h"

namespace velmora {

// The folder picker: a folder of the machine as a Windows path.
class vlmFileBrowseDialog {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  explicit vlmFileBrowseDialog(const PathMap& paths) : paths_(paths) {}

  // Opens at `preselected` (a Windows path; empty: at the drives, with no selection) and returns
  // the folder chosen, or "" when the user cancelled or chose what is no folder of the machine
  // (the folder of the drives itself among them). Owner, flags, root
  // and offset are accepted for the callers' sake: the picker always shows the file system.
  std::string ShowBrowseForFolder(int32_t owner, const std::string& preselected,
                                  const std::string& title, int32_t flags, int32_t root,
                                  int32_t offset);

 private:
  const PathMap& paths_;
};

}  // namespace velmora
