#pragma once

#include <string>
#include <vector>

namespace velmora {

// One network interface as the host lists it; an interface with several addresses may show
// once per address.
struct NetworkInterface {
  std::string name;
  bool up = false;
  bool loopback = false;
  bool hasAddress = false;  // an IPv4 or IPv6 address
};

// The host's network interfaces and routing tables.
class HostNetwork {
 public:
  virtual ~HostNetwork() = default;
  virtual std::vector<NetworkInterface> Interfaces() const = 0;
  // The routing tables in the layout of Linux's /proc/net/route and /proc/net/ipv6_route.
  virtual std::string Ipv4Routes() const = 0;
  virtual std::string Ipv6Routes() const = 0;
};

}  // namespace velmora
