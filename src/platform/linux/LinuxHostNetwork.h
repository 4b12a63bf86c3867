#pragma once

#include "platform/host/HostNetwork.h"

namespace velmora {

// getifaddrs and the kernel's routing tables under /proc/net.
class LinuxHostNetwork : public HostNetwork {
 public:
  std::vector<NetworkInterface> Interfaces() const override;
  std::string Ipv4Routes() const override;
  std::string Ipv6Routes() const override;
};

}  // namespace velmora
