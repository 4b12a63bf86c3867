#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "net/clsNIC.h"
#include "platform/host/HostAdapters.h"

namespace velmora {

// The computer's network interfaces, read once when the list is made; empty when the host's
// table cannot be read.
class clsNICs {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  explicit clsNICs(const HostAdapters& adapters);

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // 1-based; throws VbError 9 for an index out of range.
  clsNIC& Item(int32_t index);

 private:
  std::vector<clsNIC> items_;
};

}  // namespace velmora
