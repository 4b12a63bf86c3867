#pragma once

#include "platform/host/HostAdapters.h"

namespace velmora {

// The interface table of the calling thread's network namespace, read over rtnetlink
// (RTM_GETLINK) with the ethtool ioctl for speed and driver; /sys/class/net is not used, as it
// shows the interfaces of the namespace it was mounted in.
class LinuxHostAdapters : public HostAdapters {
 public:
  std::optional<std::vector<AdapterRow>> Table() const override;

  // The operational status of a kernel operstate (RFC 2863 numbering) with the interface's
  // flags; "unknown" (loopback, dummy) is decided by the up and carrier flags.
  static uint32_t OperStatus(uint8_t operState, bool up, bool carrier);
  // The type number of a kernel hardware type (ARPHRD_...).
  static uint32_t TypeOf(uint16_t hardwareType, bool wireless);
};

}  // namespace velmora
