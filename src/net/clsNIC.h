#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/host/HostAdapters.h"

namespace velmora {

// One network interface of the table, its fields as report texts.
class clsNIC {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  // Copies the row of the interface table.
  void INIT(const AdapterRow& row);

  // The description up to the first NUL and then up to the first carriage return.
  std::string Description();
  // The type number, a blank and the type's name ("6 Ethernet"; "71 " for an unnamed type).
  std::string IPInterfaceType();
  int32_t MTU() const { return static_cast<int32_t>(row_.mtu); }
  // Unsigned, so that a link of 2.2 Gbit/s and more does not read negative.
  uint32_t SpeedBitPerSec() const { return row_.speedBitPerSec; }
  // Two upper-case hexadecimal digits and a blank per address byte ("00 1A 2B 3C 4D 5E ").
  std::string MACAddress();
  std::string StatusAdmin();
  std::string StatusOperation();

 private:
  AdapterRow row_;
};

}  // namespace velmora
