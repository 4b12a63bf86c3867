#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/PathMap.h"
#include "platform/host/NetworkDrives.h"

namespace velmora {

// A share of another computer mounted on the host.
struct NetworkMount {
  std::string mountPoint;  // host folder
  std::string server;
  std::string share;
  std::string subPath;  // below the share, "\"-separated, empty for the share itself
};

// Network drives of the machine: a drive whose link leads into dosdevices/unc/<server>/<share>
// (the machine's own network paths), or whose folder lies on a share mounted on the host; and
// a path of a local drive whose folder lies on such a mount.
class MachineNetworkDrives : public NetworkDrives {
 public:
  using MountSource = std::function<std::vector<NetworkMount>()>;

  MachineNetworkDrives(std::string machineRoot, MountSource mounts,
                       HostFileSystem& files = HostFileSystem::Host());

  int32_t UniversalName(const std::string& path, size_t capacity, std::string& name,
                        size_t& needed) const override;
  int32_t Connection(const std::string& drive, std::string& name) const override;

 private:
  // The universal name of a host folder on a mounted share.
  bool OnMount(const std::filesystem::path& folder, std::string& name) const;

  std::string devices_;
  PathMap paths_;
  MountSource mounts_;
};

}  // namespace velmora
