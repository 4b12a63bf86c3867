/*
 * Translates between the Windows paths the program uses and host paths below a machine's
 * dosdevices folder, with every file access going through the HostFileSystem it was given. ToHost
 * splits a Windows path into names and picks a drive entry or a unc server and share. Descend then
 * matches each further name without regard to case through FindEntry. ToWindows resolves a host
 * path and picks the drive whose resolved folder is the longest prefix of it. Canonical falls back
 * to a lexical form where links cannot be followed, and WildcardMatch stands apart from the
 * mapping.
 */
#include "platform/files/PathMap.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "base/TextCompare.h"
#include "codec/CodePage.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(std::string_view path) {
  // Splits on both "\" and "/", drops trailing blanks, empty names and ".", and lets ".." remove
  // the previous name but never go above the start. So \a\b \..\.\c gives {"a", "c"}.
  std::vector<std::string> names;
  size_t start = 0;
  // The "<=" gives the part after the last separator its turn; an empty path yields no names.
  while (start <= path.size()) {
    size_t stop = path.find_first_of("\\/", start);
    if (stop == std::string_view::npos) stop = path.size();
    std::string name(path.substr(start, stop - start));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(std::move(name));
    }
    start = stop + 1;
  }
  return names;
}

// How many leading names of `path` are `folder`'s names; -1 when folder is no prefix.
int PrefixLength(const fs::path& folder, const fs::path& path) {
  auto a = folder.begin();
  auto b = path.begin();
  int length = 0;
  // Empty folder elements, as from a trailing separator, are stepped over without being counted.
  // Example: the folder "/" against "/home/u/x" gives 1, and "/home/u" against the same path gives
  // 3.
  for (; a != folder.end(); ++a, ++b, ++length) {
    if (a->empty()) {
      --length;
      continue;
    }
    if (b == path.end() || *a != *b) return -1;
  }
  return length;
}

}  // namespace

PathMap::PathMap(std::string machineRoot, HostFileSystem& files)
    : devices_(std::move(machineRoot) + "/dosdevices"), files_(files) {}

std::string PathMap::Canonical(const std::string& path) const {
  return files_.Canonical(path).value_or(fs::path(path).lexically_normal().string());
}

std::optional<std::string> PathMap::FindEntry(const std::string& folder,
                                              const std::string& name) const {
  const std::string path = (fs::path(folder) / name).string();
  // An exact spelling that exists wins without listing the folder.
  if (files_.KindOf(path) != HostFileSystem::Kind::Missing) return name;
  std::optional<std::string> found;
  const std::string wanted = FoldCase(name);
  for (const auto& entry : files_.List(folder)) {
    // Among several names that fold alike, the smallest in byte order is chosen, so the result
    // does not depend on the order List returns.
    if (FoldCase(entry.name) == wanted && (!found || entry.name < *found)) found = entry.name;
  }
  return found;
}

std::string PathMap::Descend(std::string base, const std::vector<std::string>& names) const {
  fs::path path = std::move(base);
  bool exists = true;
  for (const auto& name : names) {
    // Once one name is missing, nothing below it can exist, so the remaining names are appended as
    // given without further lookups. C:\Docs\New\a.txt, with only "docs" on disk, ends in
    // "docs/New/a.txt".
    const auto found = exists ? FindEntry(path.string(), name) : std::nullopt;
    exists = found.has_value();
    path /= found ? *found : name;
  }
  return path.string();
}

std::optional<std::string> PathMap::ToHost(std::string_view windowsPath) const {
  const bool drive = windowsPath.size() >= 2 && windowsPath[1] == ':' &&
                     std::isalpha(static_cast<unsigned char>(windowsPath[0]));
  if (drive) {
    // Drive-relative forms such as "C:foo" are rejected, while "C:" alone maps to the drive entry
    // itself.
    if (windowsPath.size() > 2 && windowsPath[2] != '\\' && windowsPath[2] != '/') return {};
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(windowsPath[0])));
    const std::string device = devices_ + "/" + letter + ":";
    if (files_.KindOf(device) != HostFileSystem::Kind::Folder) return {};
    return Descend(device, Names(windowsPath.substr(2)));
  }
  // Only two leading backslashes start a UNC path, so "//server" is not accepted.
  if (!windowsPath.starts_with("\\\\")) return {};
  const auto names = Names(windowsPath.substr(2));
  // The server and the share must both be named and must both exist; only the names below the
  // share may be missing.
  if (names.size() < 2) return {};
  const std::string unc = devices_ + "/unc";
  const auto server = FindEntry(unc, names[0]);
  if (!server) return {};
  const auto share = FindEntry(unc + "/" + *server, names[1]);
  if (!share) return {};
  return Descend(unc + "/" + *server + "/" + *share, {names.begin() + 2, names.end()});
}

std::optional<std::string> PathMap::ToWindows(std::string_view hostPath) const {
  const fs::path path = Canonical(std::string(hostPath));
  if (!path.is_absolute()) return {};
  std::optional<char> best;
  int bestLength = -1;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const std::string device = devices_ + "/" + letter + ":";
    if (files_.KindOf(device) == HostFileSystem::Kind::Missing) continue;
    // A drive that is no prefix scores -1, so it can never beat the starting value. Ties keep the
    // earliest letter because the comparison is strict.
    const int length = PrefixLength(Canonical(device), path);
    if (length > bestLength) {
      bestLength = length;
      best = letter;
    }
  }
  if (!best) return {};
  std::string windows(1, static_cast<char>(std::toupper(static_cast<unsigned char>(*best))));
  windows += ":";
  auto name = path.begin();
  for (int i = 0; i < bestLength; ++i) ++name;
  for (; name != path.end(); ++name) {
    if (!name->empty()) windows += "\\" + name->string();
  }
  // A path equal to the drive's folder gives "C:", which needs the root backslash to become C:\.
  return windows.size() == 2 ? windows + "\\" : windows;
}

bool PathMap::IsDevicesFolder(std::string_view hostPath) const {
  // Both sides are resolved, so a link to the folder, or a "/./" spelling of it, still matches.
  return Canonical(std::string(hostPath)) == Canonical(devices_);
}

bool PathMap::IsDeviceRoot(std::string_view windowsPath) const {
  const auto host = ToHost(windowsPath);
  if (!host) return false;
  const std::string target = Canonical(*host);
  std::vector<std::string> roots;
  // Every entry except "unc" is a drive root; "unc" contributes its server/share folders instead.
  for (const auto& entry : files_.List(devices_)) {
    if (entry.name != "unc") {
      roots.push_back(devices_ + "/" + entry.name);
      continue;
    }
    const std::string unc = devices_ + "/unc";
    for (const auto& server : files_.List(unc)) {
      for (const auto& share : files_.List(unc + "/" + server.name)) {
        roots.push_back(unc + "/" + server.name + "/" + share.name);
      }
    }
  }
  return std::any_of(roots.begin(), roots.end(),
                     [&](const std::string& root) { return Canonical(root) == target; });
}

bool PathMap::WildcardMatch(std::string_view pattern, std::string_view name) {
  // The shortcut matters: the loop below would reject "*.*" for a name that has no dot.
  if (pattern == "*.*" || pattern == "*") return true;
  // Compared in UTF-16 code units, as Windows compares names: "?" is one character.
  const std::u16string p = CodePage::Utf8ToUtf16(FoldCase(pattern));
  const std::u16string n = CodePage::Utf8ToUtf16(FoldCase(name));
  // Keeps the position of the last "*" and the name index where it began. On a mismatch, the star
  // takes one more character and the match resumes after it. For "a*c" against "abcc", the star
  // first absorbs "b". The "c" matches at index 2, and the pattern runs out with one name
  // character left. The star then absorbs up to index 3, and the final "c" matches.
  size_t pi = 0;
  size_t ni = 0;
  size_t star = std::u16string::npos;
  size_t resume = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == u'?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == u'*') {
      star = pi++;
      resume = ni;
    } else if (star != std::u16string::npos) {
      pi = star + 1;
      ni = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == u'*') ++pi;
  // After trailing stars are skipped, the whole pattern must be used up: "ab*" matches "ab", but
  // "ab?" does not.
  return pi == p.size();
}

}  // namespace velmora
