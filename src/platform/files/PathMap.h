#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/HostFileSystem.h"

namespace velmora {

// Maps the Windows paths the program speaks to host paths and back. Drive letters go through
// the machine's dosdevices links ("C:" -> dosdevices/c:), UNC paths through dosdevices/unc/
// <server>/<share>. Each name is looked up without regard to case, as Windows file systems
// do, and trailing blanks of a name are ignored. Names that do not exist yet are kept as given,
// so a path to a file about to be created maps too. The machine's files are on `files`; the
// classes that work with Windows paths reach them through Files().
class PathMap {
 public:
  explicit PathMap(std::string machineRoot, HostFileSystem& files = HostFileSystem::Host());

  // Nothing when the path is relative or names no drive or share of the machine.
  std::optional<std::string> ToHost(std::string_view windowsPath) const;
  // The Windows path of an absolute host path, through the drive whose folder holds it most
  // closely ("/home/u/x" is "Z:\home\u\x"); nothing when no drive holds it.
  std::optional<std::string> ToWindows(std::string_view hostPath) const;

  // True when the path is the root of a drive or UNC share of the machine (its host form is a
  // dosdevices entry or the folder one points to).
  bool IsDeviceRoot(std::string_view windowsPath) const;

  // The host folder that holds the drive letters: the machine as a whole, above every drive.
  const std::string& DevicesFolder() const { return devices_; }
  // True when the host path is that folder itself.
  bool IsDevicesFolder(std::string_view hostPath) const;

  HostFileSystem& Files() const { return files_; }

  // Windows name matching: "*" any run of characters, "?" one character, without regard to
  // case; "*.*" matches every name.
  static bool WildcardMatch(std::string_view pattern, std::string_view name);

 private:
  // The entry of a folder whose name equals `name` without regard to case; the exact spelling
  // wins, then the first in name order.
  std::optional<std::string> FindEntry(const std::string& folder, const std::string& name) const;
  std::string Descend(std::string base, const std::vector<std::string>& names) const;
  // The path without links, or made lexically normal when they cannot be followed.
  std::string Canonical(const std::string& path) const;

  std::string devices_;
  HostFileSystem& files_;
};

}  // namespace velmora
