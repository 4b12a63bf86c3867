/*
 * Carries out HostShell requests on Linux. One writes a program into its folder and starts it
 * detached; the other opens an address with xdg-open. Each returns "" on success and German error
 * text otherwise.
 */
#include "platform/linux/LinuxShell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/linux/HostFiles.h"
#include "platform/linux/HostProgram.h"

namespace velmora {

std::string LinuxShell::InstallAndStart(const std::string& path, std::string_view program) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) return made.message();
  // Between writing and starting, nobody else may put another program in its place.
  struct stat info {};
  // lstat rather than stat, so a symlink in place of the folder fails the S_ISDIR test. The folder
  // must also belong to the effective user and be writable by neither group nor others.
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
      (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return "Der Ordner " + folder +
           " gehört nicht diesem Benutzer oder ist für andere beschreibbar.";
  }
  // The program is written only after the folder passed the check, and it replaces any file at
  // that path.
  if (const int error = HostFiles::ReplaceProgram(path, program)) {
    return HostFiles::ErrorText(error);
  }
  // Started by its path alone, with no arguments.
  if (const int error = HostProgram::StartDetached({path})) return HostFiles::ErrorText(error);
  return "";
}

std::string LinuxShell::OpenAddress(const std::string& url) {
  // Looked up on every call. If it is not found, an error is reported before anything is started.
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
