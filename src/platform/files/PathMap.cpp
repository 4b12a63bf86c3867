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
  std::vector<std::string> names;
  size_t start = 0;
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

// The entry of a folder whose name equals `name` without regard to case; the exact spelling
// wins, then the first in name order.
std::optional<std::string> FindEntry(const fs::path& folder, const std::string& name) {
  std::error_code error;
  if (fs::exists(folder / name, error)) return name;
  std::optional<std::string> found;
  const std::string wanted = FoldCase(name);
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string candidate = entry.path().filename().string();
    if (FoldCase(candidate) == wanted && (!found || candidate < *found)) found = candidate;
  }
  return found;
}

std::string Descend(fs::path base, const std::vector<std::string>& names) {
  bool exists = true;
  for (const auto& name : names) {
    const auto found = exists ? FindEntry(base, name) : std::nullopt;
    exists = found.has_value();
    base /= found ? *found : name;
  }
  return base.string();
}

fs::path Canonical(const fs::path& path) {
  std::error_code error;
  const fs::path canonical = fs::weakly_canonical(path, error);
  return error ? path.lexically_normal() : canonical;
}

// How many leading names of `path` are `folder`'s names; -1 when folder is no prefix.
int PrefixLength(const fs::path& folder, const fs::path& path) {
  auto a = folder.begin();
  auto b = path.begin();
  int length = 0;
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

PathMap::PathMap(std::string machineRoot) : devices_(std::move(machineRoot) + "/dosdevices") {}

std::optional<std::string> PathMap::ToHost(std::string_view windowsPath) const {
  const bool drive = windowsPath.size() >= 2 && windowsPath[1] == ':' &&
                     std::isalpha(static_cast<unsigned char>(windowsPath[0]));
  if (drive) {
    if (windowsPath.size() > 2 && windowsPath[2] != '\\' && windowsPath[2] != '/') return {};
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(windowsPath[0])));
    const fs::path device = fs::path(devices_) / (std::string(1, letter) + ":");
    std::error_code error;
    if (!fs::is_directory(device, error)) return {};
    return Descend(device, Names(windowsPath.substr(2)));
  }
  if (!windowsPath.starts_with("\\\\")) return {};
  const auto names = Names(windowsPath.substr(2));
  if (names.size() < 2) return {};
  const fs::path unc = fs::path(devices_) / "unc";
  const auto server = FindEntry(unc, names[0]);
  if (!server) return {};
  const auto share = FindEntry(unc / *server, names[1]);
  if (!share) return {};
  return Descend(unc / *server / *share, {names.begin() + 2, names.end()});
}

std::optional<std::string> PathMap::ToWindows(std::string_view hostPath) const {
  const fs::path path = Canonical(fs::path(hostPath));
  if (!path.is_absolute()) return {};
  std::optional<char> best;
  int bestLength = -1;
  std::error_code error;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const fs::path device = fs::path(devices_) / (std::string(1, letter) + ":");
    if (!fs::exists(device, error)) continue;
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
  return windows.size() == 2 ? windows + "\\" : windows;
}

bool PathMap::IsDevicesFolder(std::string_view hostPath) const {
  return Canonical(fs::path(hostPath)) == Canonical(fs::path(devices_));
}

bool PathMap::IsDeviceRoot(std::string_view windowsPath) const {
  const auto host = ToHost(windowsPath);
  if (!host) return false;
  const fs::path target = Canonical(*host);
  std::vector<fs::path> roots;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(devices_, error)) {
    if (entry.path().filename() != "unc") {
      roots.push_back(entry.path());
      continue;
    }
    for (const auto& server : fs::directory_iterator(entry.path(), error)) {
      for (const auto& share : fs::directory_iterator(server.path(), error)) {
        roots.push_back(share.path());
      }
    }
  }
  return std::any_of(roots.begin(), roots.end(),
                     [&](const fs::path& root) { return Canonical(root) == target; });
}

bool PathMap::WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  // Compared in UTF-16 code units, as Windows compares names: "?" is one character.
  const std::u16string p = CodePage::Utf8ToUtf16(FoldCase(pattern));
  const std::u16string n = CodePage::Utf8ToUtf16(FoldCase(name));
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
  return pi == p.size();
}

}  // namespace velmora
