#pragma once

#include <string>

#include "platform/host/NetworkDrives.h"
#include "platform/host/Shares.h"

namespace velmora::modMain {

// The universal name of a path: a mapped drive's "\\server\share\rest"; a path on a local
// drive in the shortest form among itself and its forms through this computer's disk shares;
// any other path unchanged. `isNT` selects the NT family's lookup.
std::string GetUncName(const std::string& path, const NetworkDrives& drives, const Shares& shares,
                       const std::string& machineName, bool isNT);

}  // namespace velmora::modMain
