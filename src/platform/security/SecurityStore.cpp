#include "platform/security/SecurityStore.h"

#include <fstream>
#include <map>

#include "base/TextCompare.h"
#include "platform/files/FileLock.h"
#include "platform/files/HostFiles.h"
#include "platform/registry/Registry.h"

namespace velmora {
namespace {

std::map<std::string, std::string> ReadLines(const std::string& file) {
  std::map<std::string, std::string> lines;
  if (!HostFiles::IsRegular(file)) return lines;
  std::ifstream text(file);
  std::string line;
  while (std::getline(text, line)) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) lines[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return lines;
}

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

SecurityStore::SecurityStore(std::string machineRoot)
    : file_(machineRoot + "/velmora-security.txt"),
      lock_(std::move(machineRoot) + "/.velmora-registry.lock") {}

SecurityDescriptor SecurityStore::WineDefault() {
  return *SecurityDescriptor::FromSddl("O:BAG:BAD:(A;CI;KR;;;BU)(A;CI;KA;;;BA)");
}

std::string SecurityStore::KeyName(int32_t root, const std::string& path) {
  std::string name = path;
  while (name.ends_with("\\")) name.pop_back();
  return FoldCase(std::string(RootName(root)) + (name.empty() ? "" : "\\" + name));
}

SecurityDescriptor SecurityStore::Get(int32_t root, const std::string& path) const {
  const auto lines = ReadLines(file_);
  const auto found = lines.find(KeyName(root, path));
  if (found == lines.end()) return WineDefault();
  const auto descriptor = SecurityDescriptor::FromSddl(found->second);
  return descriptor ? *descriptor : WineDefault();
}

bool SecurityStore::Set(int32_t root, const std::string& path,
                        const SecurityDescriptor& descriptor) const {
  const FileLock lock(lock_);
  if (!lock.Held()) return false;
  auto lines = ReadLines(file_);
  lines[KeyName(root, path)] = descriptor.ToSddl();
  std::string text;
  for (const auto& [key, sddl] : lines) text += key + "\t" + sddl + "\n";
  return HostFiles::Replace(file_, text) == 0;
}

}  // namespace velmora
