#include "products/GetUncName.h"

#include <cctype>
#include <vector>

#include "base/TextCompare.h"

namespace velmora::modMain {
namespace {

bool StartsWithDrive(const std::string& path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// The path through this computer's disk shares whose folder holds it, when that is shorter.
std::string ThroughLocalShares(const std::string& path, const Shares& shares,
                               const std::string& machineName) {
  std::vector<ShareInfo> list;
  EnumShares(shares, list, "", machineName);
  std::string shortest = path;
  for (const ShareInfo& share : list) {
    if (share.ShareType != 0 || share.Path.empty() || share.Path.size() > path.size()) continue;
    if (FoldCase(path.substr(0, share.Path.size())) != FoldCase(share.Path)) continue;
    // A share's folder holds the path only up to a backslash: C:\Daten does not hold
    // C:\Datenbank. A share on a drive root keeps the backslash after the colon.
    const size_t restAt = share.Path.ends_with("\\") ? share.Path.size() - 1 : share.Path.size();
    const std::string rest = path.substr(restAt);
    if (!rest.empty() && rest.front() != '\\') continue;
    const std::string candidate = "\\\\" + machineName + "\\" + share.NetName + rest;
    if (candidate.size() < shortest.size()) shortest = candidate;
  }
  return shortest;
}

}  // namespace

std::string GetUncName(const std::string& path, const NetworkDrives& drives, const Shares& shares,
                       const std::string& machineName, bool isNT) {
  if (!StartsWithDrive(path)) return path;
  std::string name;
  if (!isNT) {
    // Without a connection the drive is local and the path stays as it is.
    return drives.Connection(path.substr(0, 2), name) == 0 ? name + path.substr(2) : path;
  }
  size_t needed = 0;
  const int32_t first = drives.UniversalName(path, 0, name, needed);
  if (first == netDriveError::kMoreData) {
    size_t again = 0;
    return drives.UniversalName(path, needed, name, again) == 0 ? name : std::string();
  }
  if (first == netDriveError::kNotConnected) return ThroughLocalShares(path, shares, machineName);
  return path;
}

}  // namespace velmora::modMain
