#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

using Ipv4Address = std::array<uint8_t, 4>;  // in network order

// Status numbers of echo results, as the platform's ICMP library has them.
namespace icmpStatus {
constexpr uint32_t Success = 0;
constexpr uint32_t DestNetUnreachable = 11002;
constexpr uint32_t DestHostUnreachable = 11003;
constexpr uint32_t DestProtocolUnreachable = 11004;
constexpr uint32_t DestPortUnreachable = 11005;
constexpr uint32_t PacketTooBig = 11009;
constexpr uint32_t TtlExpiredTransit = 11013;
constexpr uint32_t TtlExpiredReassembly = 11014;
constexpr uint32_t ParameterProblem = 11015;
constexpr uint32_t SourceQuench = 11016;
constexpr uint32_t GeneralFailure = 11050;
}  // namespace icmpStatus

struct EchoRequest {
  Ipv4Address address{};
  uint8_t timeToLive = 128;
  uint8_t typeOfService = 0;
  std::string data;
  uint32_t timeoutMs = 1000;
};

// What came back for one echo: the echo reply (status 0) or the error a router sent instead.
struct EchoReply {
  Ipv4Address address{};  // who answered
  uint32_t status = icmpStatus::Success;
  uint32_t roundTripMs = 0;
  uint16_t dataSize = 0;
  uint8_t timeToLive = 0;  // of the reply
};

// One open ICMP channel of the host.
class IcmpHandle {
 public:
  virtual ~IcmpHandle() = default;
  // Sends one echo and waits up to its time-out; nothing when no answer came in time.
  virtual std::optional<EchoReply> Send(const EchoRequest& request) = 0;
  // False when closing failed.
  virtual bool Close() = 0;
};

// The host's ICMP echo and IPv4 name resolution.
class HostIcmp {
 public:
  virtual ~HostIcmp() = default;
  // Nothing when the host grants no ICMP channel.
  virtual std::unique_ptr<IcmpHandle> Open() = 0;
  // The first IPv4 address of a name; nothing for an unknown name.
  virtual std::optional<Ipv4Address> Resolve(const std::string& name) const = 0;
  // This computer's name.
  virtual std::string HostName() const = 0;
};

}  // namespace velmora
