/*
 * Carries out the machine's command-line subcommands: converting a path between its Windows and
 * host forms, printing a file's version line, listing system facts and disk shares, and showing a
 * registry key's or file's security descriptor. Each method reads through the references the
 * object holds (path map, registry, system facts, host file security) and what the caller passes.
 * It writes its answer to `out` and any error to `err`, and returns 0 or 1. Argument counts are
 * checked first, so a wrong call prints a usage line and reads nothing. Security opens its own
 * store from the machine root on every call.
 */
#include "tools/MachineCommand.h"

#include <cstdio>
#include <optional>
#include <ostream>

#include "base/Utf8Text.h"
#include "platform/files/modMainFiles.h"
#include "platform/files/vlmFileUtility.h"
#include "platform/host/Shares.h"
#include "platform/machine/MachineSettings.h"
#include "platform/machine/vlmSysInfo.h"
#include "platform/registry/vlmRegistry.h"
#include "platform/security/SecurityStore.h"
#include "platform/security/vlmSecurityCheck.h"
#include "platform/security/vlmSecurityDescriptor.h"

namespace velmora {

int MachineCommand::Path(const std::vector<std::string>& arguments, std::ostream& out,
                         std::ostream& err) const {
  if (arguments.size() != 1) {
    err << "Usage: VelmoraMachine path WINPATH|HOSTPATH\n";
    return 1;
  }
  const std::string& path = arguments[0];
  // A leading slash marks a host path, which is turned into Windows form; anything else is taken
  // as a Windows path and turned into a host path. Either conversion yields nothing for a path
  // that lies outside every mapped drive.
  const auto other = path.starts_with("/") ? paths_.ToWindows(path) : paths_.ToHost(path);
  if (!other) {
    err << "ERROR: " << path << " lies on no drive of this machine.\n";
    return 1;
  }
  out << *other << "\n";
  return 0;
}

int MachineCommand::Version(const std::vector<std::string>& arguments, std::ostream& out,
                            std::ostream& err) const {
  if (arguments.size() != 1) {
    err << "Usage: VelmoraMachine ver FILE\n";
    return 1;
  }
  // Both forms are needed. A host path is first mapped to Windows form, and that Windows form is
  // mapped back to a host path, so the existence check and the version lookups see the same file.
  // A Windows path is used as given.
  const auto windows = arguments[0].starts_with("/") ? paths_.ToWindows(arguments[0])
                                                     : std::optional<std::string>(arguments[0]);
  const auto host = windows ? paths_.ToHost(*windows) : std::nullopt;
  // Only a regular file passes, so a folder, a missing file and an unmappable path all get the
  // same "does not exist" message.
  if (!host || paths_.Files().KindOf(*host) != HostFileSystem::Kind::Regular) {
    err << "ERROR: The file " << arguments[0] << " does not exist.\n";
    return 1;
  }
  // The name padded or cut to eight characters, as the installation test lists system files.
  out << Utf8Text::Fit(vlmFileUtility::FileName(*windows), 8, ' ') << " : "
      << modMain::FileVersion(paths_, *windows, 1) << " " << modMain::FileLanguage(paths_, *windows)
      << " \n";
  return 0;
}

int MachineCommand::SystemInfo(std::ostream& out) const {
  vlmSysInfo info(facts_, registry_, paths_);
  const WindowsVersion version = MachineSettings::Version(registry_);
  const RegionalSettings regional = MachineSettings::Regional(registry_);
  // Each caption is padded to 22 characters so the colons line up; "User" becomes "User" followed
  // by 18 spaces.
  const auto line = [&](const char* caption, const std::string& value) {
    out << Utf8Text::Fit(caption, 22, ' ') << ": " << value << "\n";
  };
  line("Computer name", info.ComputerName());
  line("User", info.ComputerUser());
  line("Windows directory", info.WindowsDirectory());
  line("System directory", info.WindowsSystemDirectory());
  line("Temporary directory", info.WindowsTempPath());
  line("Physical memory", info.MemoryStr(vlmSysInfo::TotalPhysical));
  line("Available memory", info.MemoryStr(vlmSysInfo::AvailablePhysical));
  line("Page file", info.MemoryStr(vlmSysInfo::TotalPageFile));
  line("Available virtual", info.MemoryStr(vlmSysInfo::AvailableVirtual));
  line("Free space on C:", info.DriveSpaceFreeStr("C"));
  // Builds major.minor.build, then the service pack after a space only when it is non-empty, then
  // " (NT)" for platform ID 2 and " (9x)" for any other ID. For example 5, 1, 2600, "Service Pack
  // 2", 2 gives "5.1.2600 Service Pack 2 (NT)".
  line("Windows version", std::to_string(version.major) + "." + std::to_string(version.minor) +
                              "." + std::to_string(version.build) +
                              (version.servicePack.empty() ? "" : " " + version.servicePack) +
                              (version.platformId == 2 ? " (NT)" : " (9x)"));
  line("Locale", regional.localeName);
  line("Decimal separator", regional.decimal);
  line("Short date", regional.shortDate);
  line("Long date", regional.longDate);
  line("Time format", regional.timeFormat);
  return 0;
}

int MachineCommand::ListShares(const Shares& shares, std::ostream& out) const {
  std::vector<ShareInfo> list;
  modMain::EnumShares(shares, list, "", modMain::LocalMachineName(facts_));
  // The enumeration runs in any case; without Samba the note comes first and the loop still prints
  // whatever entries the list holds.
  if (!shares.SambaInstalled()) out << "Samba is not installed: this computer shares nothing.\n";
  for (const auto& share : list) {
    // Name, path and remark are separated by tabs, one share per line.
    out << share.NetName << "\t" << share.Path << "\t" << share.Remark << "\n";
  }
  return 0;
}

int MachineCommand::Security(const std::vector<std::string>& arguments,
                             const std::string& machineRoot, std::ostream& out,
                             std::ostream& err) const {
  if (arguments.size() != 1) {
    err << "Usage: VelmoraMachine sd KEY|FILE\n";
    return 1;
  }
  const SecurityStore store(machineRoot);
  const vlmSecurityDescriptor descriptors(registry_, paths_, store, files_, facts_.UserName());
  vlmSecurityCheck check(registry_, paths_, store, files_, machineRoot);
  const std::string& target = arguments[0];
  // The text before the first backslash is tried as a root key name; -1 means it is none, and the
  // whole target is then treated as a file. "HKLM\SOFTWARE" gives the root and the path
  // "SOFTWARE", "HKLM" alone gives an empty path, and "C:\boot.ini" is a file because "C:" names
  // no root.
  const size_t slash = target.find('\\');
  const int32_t root = MainKeyFromName(target.substr(0, slash));
  Bytes descriptor;
  uint32_t rights = 0;
  if (root != -1) {
    const std::string path = slash == std::string::npos ? "" : target.substr(slash + 1);
    descriptor = descriptors.SecurityDescriptorFromRegistry(path, root);
    // Asking for the maximum allowed returns the full mask of rights granted, not a yes or no for
    // one right.
    rights = check.CheckRegistryAccess(path, AccessCheck::kMaximumAllowed, "", true, root);
  } else {
    const auto windows =
        target.starts_with("/") ? paths_.ToWindows(target) : std::optional<std::string>(target);
    if (windows) {
      descriptor = descriptors.SecurityDescriptorFromFile(*windows);
      rights = check.CheckFileAccess(*windows, AccessCheck::kMaximumAllowed, "", true);
    }
  }
  // An empty descriptor stands for a target that could not be read, including a host path outside
  // every drive, for which no lookup runs at all.
  if (descriptor.empty()) {
    err << "ERROR: " << target << " does not exist.\n";
    return 1;
  }
  char mask[16];
  // The rights print as eight zero-padded hex digits, e.g. "0x000f003f"; the 16-byte buffer holds
  // "0x", the eight digits and the terminator.
  std::snprintf(mask, sizeof mask, "0x%08x", rights);
  out << "SDDL   : " << vlmSecurityDescriptor::FormatSecurityDescriptor(descriptor) << "\n"
      << "Rights : " << mask << "\n";
  return 0;
}

}  // namespace velmora
