#pragma once

#include <string>
#include <vector>

#include "platform/machine/MachineNetworkDrives.h"

namespace velmora::LinuxNetworkMounts {

// The SMB/CIFS mounts of a mount table in the layout of /proc/self/mountinfo.
std::vector<NetworkMount> Parse(const std::string& mountInfo);
// The host's SMB/CIFS mounts as this process sees them; none when the table cannot be read.
std::vector<NetworkMount> Read();

}  // namespace velmora::LinuxNetworkMounts
