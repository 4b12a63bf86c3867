/*
 * Answers questions about the machine's names, Windows folders, free disk space and memory. Host
 * facts come from SystemFacts; folders and formats come from the machine's registry. The
 * constructor reads the Windows folder and decimal separator once, while the user name and temp
 * folder are cached on first use and reread only when Force is given. zzzBytes turns byte counts
 * into short text with that decimal separator. The modMain helpers give the NT test, the user and
 * the NetBIOS-style computer name.
 */
#include "platform/machine/vlmSysInfo.h"

#include <algorithm>

#include "base/FormatPicture.h"
#include "base/TextCompare.h"
#include "platform/machine/MachineSettings.h"

namespace velmora {
namespace {

// The size reported for the RecordSize field, which Memory answers without querying the host.
constexpr uint32_t kRecordSize = 32;
// What a 32-bit process sees of its address space: 2 GiB less the top 64 KiB and the first
// 64 KiB.
constexpr uint64_t kVirtualSpace = 0x7FFE0000;

// %USERPROFILE%, %SystemRoot% and %windir% as the machine defines them.
std::string Expanded(std::string text, const std::string& profile, const std::string& windows) {
  const std::pair<std::string, std::string> variables[] = {
      {"%userprofile%", profile}, {"%systemroot%", windows}, {"%windir%", windows}};
  for (const auto& [name, value] : variables) {
    for (size_t at = FoldCase(text).find(name); at != std::string::npos;
         at = FoldCase(text).find(name, at + value.size())) {
      text.replace(at, name.size(), value);
    }
  }
  return text;
}

}  // namespace

vlmSysInfo::vlmSysInfo(const SystemFacts& facts, Registry& registry, const PathMap& paths)
    : facts_(facts), registry_(registry), paths_(paths) {
  // Trailing backslashes are removed below so the system folder joins with exactly one:
  // "C:\windows\" becomes "C:\windows".
  windowsDirectory_ = MachineSettings::Text(registry_, hkey::LocalMachine,
                                            "Software\\Microsoft\\Windows NT\\CurrentVersion",
                                            "SystemRoot", "C:\\windows");
  while (windowsDirectory_.ends_with("\\")) windowsDirectory_.pop_back();
  systemDirectory_ = windowsDirectory_ + "\\system32";
  // Read once here; later changes to the regional settings do not reach zzzBytes.
  decimalSeparator_ = MachineSettings::Regional(registry_).decimal;
}

std::string vlmSysInfo::ComputerName() const {
  return modMain::LocalMachineName(facts_);
}

std::string vlmSysInfo::ComputerUser(bool Force) {
  // The first call caches the name; Force rereads it from the host.
  if (Force || !user_) user_ = facts_.UserName();
  return *user_;
}

std::string vlmSysInfo::WindowsTempPath(bool Force) {
  if (Force || !temp_) {
    const std::string profile = "C:\\users\\" + ComputerUser();
    // TEMP is preferred to TMP; when both are missing or empty, the Windows folder's temp is used.
    std::string temp = MachineSettings::Text(registry_, hkey::CurrentUser, "Environment", "TEMP");
    if (temp.empty())
      temp = MachineSettings::Text(registry_, hkey::CurrentUser, "Environment", "TMP");
    if (temp.empty()) temp = windowsDirectory_ + "\\temp";
    temp = Expanded(temp, profile, windowsDirectory_);
    if (!temp.ends_with("\\")) temp += '\\';
    temp_ = temp;
  }
  return *temp_;
}

uint64_t vlmSysInfo::DriveSpaceFree(const std::string& DriveLetter) const {
  // Only the first character counts, so "D", "D:" and "D:\data" all ask about drive D; an empty
  // string has no drive.
  if (DriveLetter.empty()) return 0;
  const auto root = paths_.ToHost(DriveLetter.substr(0, 1) + ":\\");
  if (!root) return 0;
  // Unknown free space counts as 0.
  return facts_.FreeBytes(*root).value_or(0);
}

std::string vlmSysInfo::DriveSpaceFreeStr(const std::string& DriveLetter) const {
  return zzzBytes(static_cast<double>(DriveSpaceFree(DriveLetter)), 1024, "Byte");
}

uint64_t vlmSysInfo::Memory(int32_t Status) const {
  if (Status == RecordSize) return kRecordSize;
  const auto memory = facts_.Memory();
  if (!memory) return 0;
  switch (Status) {
    case MemoryLoad:
      // The percentage in use, rounded down: a total of 8 GiB with 2 GiB available gives 75.
      // Available memory above the total is clamped, so the result stays at or below 100, and a
      // total of 0 gives 0.
      return memory->total == 0 ? 0
                                : (memory->total - std::min(memory->available, memory->total)) *
                                      100 / memory->total;
    case TotalPhysical:
      return memory->total;
    case AvailablePhysical:
      return memory->available;
    case TotalPageFile:
      // The page file figures are physical memory plus swap.
      return memory->total + memory->swapTotal;
    case AvailablePageFile:
      return memory->available + memory->swapFree;
    case TotalVirtual:
      return kVirtualSpace;
    default:
      // AvailableVirtual and any other field number land here: the fixed space less the process's
      // own use, never below 0.
      return kVirtualSpace - std::min(memory->processVirtual, kVirtualSpace);
  }
}

std::string vlmSysInfo::MemoryStr(int32_t Status) const {
  return zzzBytes(static_cast<double>(Memory(Status)), 1024, "Byte");
}

std::string vlmSysInfo::zzzBytes(double Bytes, int32_t Factor, const std::string& Unit) const {
  static constexpr const char* kPrefixes = "kMGT";
  int steps = 0;
  // Divides by Factor while the value stays above 900, at most four times; with Factor 1024, 950
  // bytes become about 0.93 kByte and 1,500,000 bytes about 1.43 MByte.
  while (Bytes > 900 && steps < 4) {
    Bytes /= Factor;
    ++steps;
  }
  // Up to 900, the count is written whole, as in "512 Byte".
  if (steps == 0) return FormatPicture(Bytes, "0", decimalSeparator_) + " " + Unit;
  return FormatPicture(Bytes, "0.00", decimalSeparator_) + " " + kPrefixes[steps - 1] + Unit;
}

namespace modMain {

bool IsWinNT(Registry& registry) {
  auto& isNt = registry.Cached().isWinNT;
  // The answer is kept in the registry's own cache, so Version is read only on the first call for
  // each registry.
  if (!isNt) isNt = MachineSettings::Version(registry).platformId == 2;
  return *isNt;
}

std::string CurrentUser(const SystemFacts& facts) {
  return facts.UserName();
}

// Windows reports the computer name as its NetBIOS form: the host name up to the first dot,
// in capitals, at most 15 characters.
std::string LocalMachineName(const SystemFacts& facts) {
  std::string name = facts.HostName();
  // Without a dot, find gives npos, which min turns into 15: "workstation-number-7.lan" becomes
  // "WORKSTATION-NUM".
  name = name.substr(0, std::min<size_t>(name.find('.'), 15));
  for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace modMain

}  // namespace velmora
