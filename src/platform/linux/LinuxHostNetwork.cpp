/*
 * Lists interface entries from getifaddrs and hands back the raw text of the kernel's IPv4 and
 * IPv6 routing tables for callers to parse.
 */
#include "platform/linux/LinuxHostNetwork.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace velmora {
namespace {

// A file that cannot be opened gives an empty string rather than an error.
std::string ReadAll(const char* path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

struct AddressesDeleter {
  void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

}  // namespace

std::vector<NetworkInterface> LinuxHostNetwork::Interfaces() const {
  std::vector<NetworkInterface> interfaces;
  ifaddrs* raw = nullptr;
  if (getifaddrs(&raw) != 0) return interfaces;
  // The unique_ptr frees the list with freeifaddrs on every return path.
  const std::unique_ptr<ifaddrs, AddressesDeleter> list(raw);
  // getifaddrs yields one entry per address and per link-level record, so one interface name can
  // appear several times; address is true only for IPv4 and IPv6 entries.
  for (const ifaddrs* entry = list.get(); entry; entry = entry->ifa_next) {
    const bool address = entry->ifa_addr && (entry->ifa_addr->sa_family == AF_INET ||
                                             entry->ifa_addr->sa_family == AF_INET6);
    interfaces.push_back({entry->ifa_name, (entry->ifa_flags & IFF_UP) != 0,
                          (entry->ifa_flags & IFF_LOOPBACK) != 0, address});
  }
  return interfaces;
}

std::string LinuxHostNetwork::Ipv4Routes() const {
  return ReadAll("/proc/net/route");
}

std::string LinuxHostNetwork::Ipv6Routes() const {
  return ReadAll("/proc/net/ipv6_route");
}

}  // namespace velmora
