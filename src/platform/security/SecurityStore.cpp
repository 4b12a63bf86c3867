/*
 * Keeps registry key descriptors in a side text file under the machine root, one "name<TAB>SDDL"
 * line per key, keyed by the case-folded full key name. Get, OwnKeysBelow and Set each read the
 * whole file again. Set takes the registry lock, changes one line, then writes the whole map back
 * in key order as one replacement. Get walks up the key path to the nearest stored line and
 * derives what it passes on with Inherited.
 */
#include "platform/security/SecurityStore.h"

#include <cerrno>
#include <string_view>

#include "base/TextCompare.h"
#include "platform/registry/Registry.h"

namespace velmora {
namespace {

// Any unknown root value falls back to HKEY_LOCAL_MACHINE's name and shares its lines.
const char* RootName(int32_t root) {
  switch (root) {
    case hkey::ClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case hkey::CurrentUser:
      return "HKEY_CURRENT_USER";
    case hkey::Users:
      return "HKEY_USERS";
    case hkey::CurrentConfig:
      return "HKEY_CURRENT_CONFIG";
    default:
      return "HKEY_LOCAL_MACHINE";
  }
}

}  // namespace

SecurityStore::SecurityStore(std::string machineRoot, HostFileSystem& files)
    : files_(files),
      file_(machineRoot + "/velmora-security.txt"),
      lock_(std::move(machineRoot) + "/.velmora-registry.lock") {}

SecurityDescriptor SecurityStore::WineDefault() {
  return *SecurityDescriptor::FromSddl("O:BAG:BAD:(A;CI;KR;;;BU)(A;CI;KA;;;BA)");
}

// Trailing backslashes are trimmed, so "Software\\" and "Software" name the same line. An empty
// path names the root itself.
std::string SecurityStore::KeyName(int32_t root, const std::string& path) {
  std::string name = path;
  while (name.ends_with("\\")) name.pop_back();
  return FoldCase(std::string(RootName(root)) + (name.empty() ? "" : "\\" + name));
}

std::optional<std::map<std::string, std::string>> SecurityStore::ReadLines() const {
  Bytes text;
  const int error = files_.Read(file_, text, kMaxFileBytes);
  // A missing file reads as an empty map; any other read error gives nothing.
  if (error != 0 && error != ENOENT) return std::nullopt;
  std::map<std::string, std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(start, end - start);
    const size_t tab = line.find('\t');
    // Lines without a tab are skipped, and a later line for the same name wins.
    if (tab != std::string_view::npos) {
      lines[std::string(line.substr(0, tab))] = std::string(line.substr(tab + 1));
    }
    start = end + 1;
  }
  return lines;
}

// A key without a descriptor of its own has what the nearest key above it with one passes on:
// its entries for sub-keys, as inherited ones (an entry passed on no further reaches only the
// keys right below).
SecurityDescriptor SecurityStore::Get(int32_t root, const std::string& path) const {
  // A side file that cannot be read grants nothing beyond Wine's default.
  const auto lines = ReadLines();
  if (!lines) return WineDefault();
  std::string name = KeyName(root, path);
  // `depth` counts the levels climbed. With a line stored for "A" only, asking for "A\\B\\C" finds
  // it at depth 2. An unparsable stored line gives the default rather than climbing further.
  for (int depth = 0;; ++depth) {
    const auto found = lines->find(name);
    if (found != lines->end()) {
      const auto descriptor = SecurityDescriptor::FromSddl(found->second);
      if (!descriptor) return WineDefault();
      return depth == 0 ? *descriptor : Inherited(*descriptor, depth);
    }
    const size_t parent = name.rfind('\\');
    if (parent == std::string::npos) return WineDefault();
    name.resize(parent);
  }
}

// Owner, group and control are copied unchanged, and a null list passes through as it is. Only
// container-inherit entries pass. A no-propagate entry reaches depth 1 alone and arrives with no
// inherit flags; the others keep OI and CI, and every passed entry gains Inherited.
SecurityDescriptor SecurityStore::Inherited(const SecurityDescriptor& above, int depth) {
  SecurityDescriptor descriptor = above;
  if (!above.dacl) return descriptor;
  std::vector<Ace> list;
  for (const Ace& ace : *above.dacl) {
    if (!(ace.flags & Ace::kContainerInherit)) continue;
    const bool noFurther = ace.flags & Ace::kNoPropagate;
    if (noFurther && depth > 1) continue;
    const uint8_t passedOn =
        noFurther
            ? 0
            : static_cast<uint8_t>(ace.flags & (Ace::kObjectInherit | Ace::kContainerInherit));
    list.push_back({ace.type, static_cast<uint8_t>(Ace::kInherited | passedOn), ace.mask, ace.sid});
  }
  // Nothing passed on: the key has what a new key gets by default.
  if (list.empty()) return WineDefault();
  descriptor.dacl = list;
  return descriptor;
}

std::vector<std::string> SecurityStore::OwnKeysBelow(int32_t root, const std::string& path) const {
  std::vector<std::string> keys;
  const auto lines = ReadLines();
  if (!lines) return keys;
  // The trailing backslash keeps a sibling such as "a2" out when the path is "a". lower_bound and
  // starts_with then scan the contiguous sorted run, and rootLength strips the root name and its
  // backslash.
  const std::string prefix = KeyName(root, path) + "\\";
  const size_t rootLength = std::string_view(RootName(root)).size() + 1;
  for (auto line = lines->lower_bound(prefix);
       line != lines->end() && line->first.starts_with(prefix); ++line) {
    keys.push_back(line->first.substr(rootLength));
  }
  return keys;
}

bool SecurityStore::Set(int32_t root, const std::string& path,
                        const SecurityDescriptor& descriptor) const {
  // The lock spans the whole read-modify-write, so two Set calls in parallel do not lose each
  // other's lines.
  const auto lock = files_.TakeLock(lock_);
  if (!lock) return false;
  auto lines = ReadLines();
  if (!lines) return false;
  (*lines)[KeyName(root, path)] = descriptor.ToSddl();
  std::string text;
  for (const auto& [key, sddl] : *lines) text += key + "\t" + sddl + "\n";
  // ReplaceWith gives 0 on success.
  return files_.ReplaceWith(file_, [&text](const HostFileSystem::Writer& write) { write(text); }) ==
         0;
}

}  // namespace velmora
