#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

// Memory as the host reports it, in bytes.
struct MemoryFacts {
  uint64_t total = 0;
  uint64_t available = 0;
  uint64_t swapTotal = 0;
  uint64_t swapFree = 0;
  uint64_t processVirtual = 0;  // address space this process uses
};

// What the host itself knows about the machine; the Linux implementation asks the kernel and
// the user database, tests give fixed answers.
class SystemFacts {
 public:
  virtual ~SystemFacts() = default;

  virtual std::string HostName() const = 0;
  // The host's own identity (/etc/machine-id on Linux); empty when it has none.
  virtual std::string MachineIdentity() const = 0;
  virtual std::string UserName() const = 0;
  virtual std::optional<MemoryFacts> Memory() const = 0;
  // Bytes free for this user on the file system that holds the host path.
  virtual std::optional<uint64_t> FreeBytes(const std::string& hostPath) const = 0;
};

}  // namespace velmora
