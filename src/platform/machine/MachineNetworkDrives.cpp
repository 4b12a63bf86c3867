/*
 * Turns a machine drive letter or Windows path into a "\\server\share\..." name. Connection reads
 * the drive's link in the machine's dosdevices folder. A link whose own text points under
 * dosdevices/unc yields the server and share directly. Any other link is followed to its real host
 * folder, which OnMount matches against the host's network mounts. UniversalName builds on
 * Connection; when the drive itself is not connected it searches the mounts for the path's own
 * folder, and then checks the caller's capacity.
 */
#include "platform/machine/MachineNetworkDrives.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

namespace velmora {
namespace fs = std::filesystem;
namespace {

// "\\server\share" and the "\"-joined components of `rest`.
std::string Universal(const std::string& server, const std::string& share, const fs::path& rest) {
  // Empty and "." components are dropped, so server "srv", share "data" and rest "a/./b" give
  // "\\srv\data\a\b".
  std::string name = "\\\\" + server + "\\" + share;
  for (const fs::path& part : rest) {
    if (!part.empty() && part != ".") name += "\\" + part.string();
  }
  return name;
}

// The part of `path` below `folder`, or nothing when it is not below it.
std::optional<fs::path> Below(const fs::path& path, const fs::path& folder) {
  auto at = path.begin();
  // Empty components of folder are skipped, so a trailing separator (which fs::path keeps as an
  // empty last element) does not stop the match. Example: "/mnt/s/x/y" below "/mnt/s" gives "x/y";
  // the same path as both gives an empty path, not nothing.
  for (const fs::path& part : folder) {
    if (part.empty()) continue;
    if (at == path.end() || *at != part) return std::nullopt;
    ++at;
  }
  fs::path rest;
  for (; at != path.end(); ++at) rest /= *at;
  return rest;
}

// Splits on "\" and drops empty pieces, so "\a\\b\" gives {"a", "b"}; the last find returns npos,
// which min turns into the text's size, and start then passes the end.
std::vector<std::string> SplitBackslashes(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\\', start), text.size());
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

// devices_ is the machine's dosdevices folder, where each drive is a link named by its lower-case
// letter and a colon.
MachineNetworkDrives::MachineNetworkDrives(std::string machineRoot, MountSource mounts,
                                           HostFileSystem& files)
    : devices_(machineRoot + "/dosdevices"),
      paths_(machineRoot, files),
      mounts_(std::move(mounts)) {}

int32_t MachineNetworkDrives::Connection(const std::string& drive, std::string& name) const {
  // Only a letter followed by ':' is a drive; "c", "C:\" or "1:" give kBadDevice.
  if (drive.size() != 2 || drive[1] != ':' || !std::isalpha(static_cast<unsigned char>(drive[0]))) {
    return netDriveError::kBadDevice;
  }
  // The link name uses the lower-case letter, so "C:" and "c:" read the same link.
  const fs::path link =
      fs::path(devices_) / std::string{static_cast<char>(std::tolower(drive[0])), ':'};
  const auto written = paths_.Files().LinkTarget(link.string());
  // When LinkTarget yields nothing, the drive counts as a bad device rather than a not-connected
  // one.
  if (!written) return netDriveError::kBadDevice;
  fs::path target = *written;
  // A relative target is taken from the dosdevices folder, so "unc/srv/data" resolves there before
  // the comparison below.
  if (target.is_relative()) target = fs::path(devices_) / target;
  // The link's own words decide a dosdevices network path: the share folder may itself lead
  // anywhere on the host.
  if (const auto rest = Below(target.lexically_normal(), fs::path(devices_) / "unc")) {
    auto part = rest->begin();
    // Both a server and a share are needed; a link to "unc/srv" alone falls through to the mount
    // search.
    if (part != rest->end() && std::next(part) != rest->end()) {
      const std::string server = part->string();
      const std::string share = (++part)->string();
      fs::path below;
      for (++part; part != rest->end(); ++part) below /= *part;
      name = Universal(server, share, below);
      return 0;
    }
  }
  // Canonical follows the link on the host, so the drive's real folder is what gets matched
  // against the mounts; if that fails, the drive is kNotConnected.
  const auto folder = paths_.Files().Canonical(link.string());
  return folder && OnMount(*folder, name) ? 0 : netDriveError::kNotConnected;
}

bool MachineNetworkDrives::OnMount(const fs::path& folder, std::string& name) const {
  // Without a mount source, no folder lies on a share.
  if (!mounts_) return false;
  // The list is fetched anew on each call, so mounts that appear or vanish show at once.
  const std::vector<NetworkMount> mounts = mounts_();
  const NetworkMount* best = nullptr;
  std::optional<fs::path> bestRest;
  for (const NetworkMount& mount : mounts) {
    const auto rest = Below(folder, mount.mountPoint);
    // The deepest mount point wins, compared by string length; among equal lengths the first one
    // listed stays.
    if (!rest || (best && best->mountPoint.size() >= mount.mountPoint.size())) continue;
    best = &mount;
    bestRest = rest;
  }
  if (!best) return false;
  fs::path below;
  // The mount's subPath goes before the folder's rest: mount "/mnt/s" for server "srv", share
  // "data" and subPath "x\y", with folder "/mnt/s/z", gives "\\srv\data\x\y\z".
  for (const std::string& part : SplitBackslashes(best->subPath)) below /= part;
  name = Universal(best->server, best->share, below / *bestRest);
  return true;
}

int32_t MachineNetworkDrives::UniversalName(const std::string& path, size_t capacity,
                                            std::string& name, size_t& needed) const {
  std::string remote;
  // Only the first two characters are the drive; the rest of path is appended unchanged to the
  // connection's name.
  const int32_t result = Connection(path.substr(0, 2), remote);
  std::string universal = remote + path.substr(2);
  // A local drive may still lead onto a share mounted further down, as Z: (the host's root)
  // does: the path's own folder decides then.
  if (result == netDriveError::kNotConnected) {
    // Maps the whole Windows path to its host path and resolves it, so a folder reached through
    // any link is judged by where it really lies; OnMount then replaces universal completely.
    const std::optional<std::string> host = paths_.ToHost(path);
    const auto folder = host ? paths_.Files().Canonical(*host) : std::nullopt;
    if (!folder || !OnMount(*folder, universal)) return result;
  } else if (result != 0) {
    return result;
  }
  // needed is one more than the name's length and is set even when capacity falls short: a
  // 20-character name needs 21, and capacity 20 gives kMoreData with name left as it was.
  needed = universal.size() + 1;
  if (capacity < needed) return netDriveError::kMoreData;
  name = std::move(universal);
  return 0;
}

}  // namespace velmora
