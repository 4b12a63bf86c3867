/*
 * Decides whether the machine is online by parsing the kernel's IPv4 and IPv6 route tables into
 * the names of interfaces that carry an up default route. It then checks those names against the
 * interface list. An interface counts only if it is up, is not loopback and has an address.
 */
#include "net/ConnectedState.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace velmora {
namespace {

constexpr unsigned long kRouteUp = 0x1;

bool Up(const std::string& hexFlags) {
  // Flags are hexadecimal text; "0003", for example, reads as 3, and bit 0x1 makes the route up.
  return (std::strtoul(hexFlags.c_str(), nullptr, 16) & kRouteUp) != 0;
}

}  // namespace

std::vector<std::string> ConnectedState::DefaultRouteInterfaces(const std::string& ipv4Routes,
                                                                const std::string& ipv6Routes) {
  std::vector<std::string> names;
  std::istringstream v4(ipv4Routes);
  std::string line;
  std::getline(v4, line);  // column titles
  while (std::getline(v4, line)) {
    std::istringstream fields(line);
    std::string name, destination, gateway, flags, refCount, use, metric, mask;
    // Lines with fewer than eight fields are skipped.
    if (!(fields >> name >> destination >> gateway >> flags >> refCount >> use >> metric >> mask)) {
      continue;
    }
    if (destination == "00000000" && mask == "00000000" && Up(flags)) names.push_back(name);
  }
  std::istringstream v6(ipv6Routes);
  // The IPv6 table has no title line, so every line is parsed.
  while (std::getline(v6, line)) {
    std::istringstream fields(line);
    std::string destination, prefix, source, sourcePrefix, nextHop, metric, refCount, use, flags,
        name;
    if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >>
          refCount >> use >> flags >> name)) {
      continue;
    }
    // Destination is 32 hex zeros with prefix length "00", i.e. ::/0.
    if (destination == std::string(32, '0') && prefix == "00" && Up(flags)) names.push_back(name);
  }
  return names;
}

bool ConnectedState::Connected(const std::vector<Interface>& interfaces,
                               const std::string& ipv4Routes, const std::string& ipv6Routes) {
  const std::vector<std::string> routes = DefaultRouteInterfaces(ipv4Routes, ipv6Routes);
  return std::any_of(interfaces.begin(), interfaces.end(), [&routes](const Interface& i) {
    // A name can appear once for each address, so any single entry that meets all four tests is
    // enough.
    return i.up && !i.loopback && i.hasAddress &&
           std::find(routes.begin(), routes.end(), i.name) != routes.end();
  });
}

bool ConnectedState::Of(const HostNetwork& network) {
  // An interface shows once per address; any of its entries with an address counts.
  return Connected(network.Interfaces(), network.Ipv4Routes(), network.Ipv6Routes());
}

}  // namespace velmora
