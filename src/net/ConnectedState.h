#pragma once

#include <string>
#include <vector>

#include "platform/host/HostNetwork.h"

namespace velmora {

// The system's own "is this PC online" flag: online when a default route leads out through an
// interface that is up, is no loopback and has an IPv4 or IPv6 address.
class ConnectedState {
 public:
  using Interface = NetworkInterface;

  // `ipv4Routes` and `ipv6Routes` in the layout of /proc/net/route and /proc/net/ipv6_route.
  static bool Connected(const std::vector<Interface>& interfaces, const std::string& ipv4Routes,
                        const std::string& ipv6Routes);
  static bool Of(const HostNetwork& network);

 private:
  static std::vector<std::string> DefaultRouteInterfaces(const std::string& ipv4Routes,
                                                         const std::string& ipv6Routes);
};

}  // namespace velmora
