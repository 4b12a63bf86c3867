#include "platform/security/SecurityStore.h"

#include <cerrno>
#include <string_view>

#include "base/TextCompare.h"
#include "platform/registry/Registry.h"

namespace velmora {
namespace {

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

std::string SecurityStore::KeyName(int32_t root, const std::string& path) {
  std::string name = path;
  while (name.ends_with("\\")) name.pop_back();
  return FoldCase(std::string(RootName(root)) + (name.empty() ? "" : "\\" + name));
}

std::optional<std::map<std::string, std::string>> SecurityStore::ReadLines() const {
  Bytes text;
  const int error = files_.Read(file_, text, kMaxFileBytes);
  if (error != 0 && error != ENOENT) return std::nullopt;
  std::map<std::string, std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(start, end - start);
    const size_t tab = line.find('\t');
    if (tab != std::string_view::npos) {
      lines[std::string(line.substr(0, tab))] = std::string(line.substr(tab + 1));
    }
    start = end + 1;
  }
  return lines;
}

SecurityDescriptor SecurityStore::Get(int32_t root, const std::string& path) const {
  // A side file that cannot be read grants nothing beyond Wine's default.
  const auto lines = ReadLines();
  if (!lines) return WineDefault();
  const auto found = lines->find(KeyName(root, path));
  if (found == lines->end()) return WineDefault();
  const auto descriptor = SecurityDescriptor::FromSddl(found->second);
  return descriptor ? *descriptor : WineDefault();
}

bool SecurityStore::Set(int32_t root, const std::string& path,
                        const SecurityDescriptor& descriptor) const {
  const auto lock = files_.TakeLock(lock_);
  if (!lock) return false;
  auto lines = ReadLines();
  if (!lines) return false;
  (*lines)[KeyName(root, path)] = descriptor.ToSddl();
  std::string text;
  for (const auto& [key, sddl] : *lines) text += key + "\t" + sddl + "\n";
  return files_.ReplaceWith(file_, [&text](const HostFileSystem::Writer& write) { write(text); }) ==
         0;
}

}  // namespace velmora
