#pragma once

#include <chrono>

#include "platform/host/HostIcmp.h"

namespace velmora {

// ICMP echo on Linux sockets: a datagram ICMP socket where the host's ping group range lets this
// process have one, a raw socket otherwise (root, or the capability to open raw sockets). Names
// are resolved with the host's resolver (IPv4), each lookup given up after its limit: the
// resolver's own waits for a name server that never answers add up to far longer.
class LinuxIcmp : public HostIcmp {
 public:
  enum class SocketKind { Any, Datagram, Raw };
  static constexpr std::chrono::milliseconds kResolveLimit{5000};

  explicit LinuxIcmp(SocketKind kind = SocketKind::Any,
                     std::chrono::milliseconds resolveLimit = kResolveLimit)
      : kind_(kind), resolveLimit_(resolveLimit) {}

  std::unique_ptr<IcmpHandle> Open() override;
  std::optional<Ipv4Address> Resolve(const std::string& name) const override;
  std::string HostName() const override;

  // The status number of an ICMP error message (type and code of RFC 792).
  static uint32_t StatusOf(uint8_t type, uint8_t code);

 private:
  SocketKind kind_;
  std::chrono::milliseconds resolveLimit_;
};

}  // namespace velmora
