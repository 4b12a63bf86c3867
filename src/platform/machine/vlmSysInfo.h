#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/files/PathMap.h"
#include "platform/host/SystemFacts.h"
#include "platform/registry/Registry.h"

namespace velmora {

// Names, folders, free space and memory of the machine: names and figures from the host,
// folders from the machine's registry (as Windows paths).
class vlmSysInfo {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  // Memory record fields by position, as the 32-bit record numbers them.
  enum MemoryField : int32_t {
    RecordSize = 0,
    MemoryLoad = 1,
    TotalPhysical = 2,
    AvailablePhysical = 3,
    TotalPageFile = 4,
    AvailablePageFile = 5,
    TotalVirtual = 6,
    AvailableVirtual = 7
  };

  vlmSysInfo(const SystemFacts& facts, Registry& registry, const PathMap& paths);

  std::string ComputerName() const;
  std::string ComputerUser(bool Force = false);
  const std::string& WindowsDirectory() const { return windowsDirectory_; }
  const std::string& WindowsSystemDirectory() const { return systemDirectory_; }
  // With a trailing "\".
  std::string WindowsTempPath(bool Force = false);
  // Bytes free for the user on the drive of the first character; 0 when unknown.
  uint64_t DriveSpaceFree(const std::string& DriveLetter) const;
  std::string DriveSpaceFreeStr(const std::string& DriveLetter) const;
  // A field of the memory record, in full: a machine with more than 4 GiB shows its real size,
  // as the extended record gives it (the 32-bit fields would stop at 4 GiB).
  uint64_t Memory(int32_t Status) const;
  std::string MemoryStr(int32_t Status) const;

 private:
  std::string zzzBytes(double Bytes, int32_t Factor, const std::string& Unit) const;

  const SystemFacts& facts_;
  Registry& registry_;
  const PathMap& paths_;
  std::string windowsDirectory_;
  std::string systemDirectory_;
  std::string decimalSeparator_;
  std::optional<std::string> user_;
  std::optional<std::string> temp_;
};

// Start-up module helpers about the host: the NT family test (kept with each registry after
// its first answer), the user and the computer name.
namespace modMain {
bool IsWinNT(Registry& registry);
std::string CurrentUser(const SystemFacts& facts);
std::string LocalMachineName(const SystemFacts& facts);
}  // namespace modMain

}  // namespace velmora
