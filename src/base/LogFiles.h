#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// The files the error log is written to. The helpers at the bottom of the tree cannot reach the
// host's disk themselves, so each program installs its host's at start, as it does ThisProcess;
// until then entries have nowhere to go and are dropped.
class LogFiles {
 public:
  virtual ~LogFiles() = default;

  // The file's size; 0 when there is none.
  virtual int64_t Size(const std::string& path) const = 0;
  // Appends `text` to the file, created when missing and emptied first with `empty`; false
  // when it could not be written whole.
  virtual bool Append(const std::string& path, std::string_view text, bool empty) const = 0;
  // The host's folder for temporary files.
  virtual std::string TempFolder() const = 0;

  // The files must live as long as the program; nullptr uninstalls them.
  static void Install(const LogFiles* files);
  // The installed files; nullptr when none are.
  static const LogFiles* Installed();
};

}  // namespace velmora
