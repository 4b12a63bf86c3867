#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// One row of the host's interface table, in the numbers of the platform's IP helper: type
// (6 Ethernet, 23 PPP, 24 loopback, 28 SLIP, 71 wireless, 1 other), administrative status
// (1 enabled, 2 disabled) and operational status (0 non-operational ... 5 operational).
struct AdapterRow {
  uint32_t index = 0;
  std::string name;
  std::string description;
  uint32_t type = 1;
  uint32_t mtu = 0;
  uint32_t speedBitPerSec = 0;  // 0: unknown
  std::string physicalAddress;  // the bytes, at most 8
  uint32_t adminStatus = 2;
  uint32_t operStatus = 0;
};

// The host's network interfaces as the interface table lists them.
class HostAdapters {
 public:
  virtual ~HostAdapters() = default;
  // In interface-index order; nothing when the table cannot be read.
  virtual std::optional<std::vector<AdapterRow>> Table() const = 0;
};

}  // namespace velmora
