#include "platform/linux/LinuxShell.h"

#include <filesystem>

#include "platform/linux/HostFiles.h"
#include "platform/linux/HostProgram.h"

namespace velmora {

std::string LinuxShell::InstallAndStart(const std::string& path, std::string_view program) {
  std::error_code made;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), made);
  if (made) return made.message();
  if (const int error = HostFiles::ReplaceProgram(path, program)) {
    return HostFiles::ErrorText(error);
  }
  if (const int error = HostProgram::StartDetached({path})) return HostFiles::ErrorText(error);
  return "";
}

std::string LinuxShell::OpenAddress(const std::string& url) {
  const std::string opener = HostProgram::Find("xdg-open");
  if (opener.empty()) {
    return "Auf diesem System ist kein Programm zum Öffnen von Adressen (xdg-open) vorhanden.";
  }
  if (const int error = HostProgram::StartDetached({opener, url})) {
    return HostFiles::ErrorText(error);
  }
  return "";
}

}  // namespace velmora
