#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.h"
#include "platform/host/HostIcmp.h"

namespace velmora {

// ICMP echo, trace route and IPv4 name resolution, each with its result as report text. Every
// call blocks for up to its time-out per echo.
class vlmPing {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  // The 64 bytes every echo carries.
  static const std::string kPayload;

  // `decimalSeparator` is the user's, for the times of a trace.
  explicit vlmPing(HostIcmp& icmp, std::string decimalSeparator = ".");

  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // The clock of a trace's times and of its limit; the steady clock unless a test gives one.
  void SetClock(Clock clock) { clock_ = std::move(clock); }
  static constexpr std::chrono::seconds kTraceLimit{60};
  static constexpr int kSameRouterLimit = 3;

  // One echo; `oResponse` is its report text. True when the echo came back (status 0).
  // Time-outs are in tenths of a second.
  bool PING(const std::string& iHost, int16_t iTTL, int32_t iTimeOut, std::string& oResponse);
  // One echo as one line ending in CR LF, or an "ICMP Error : " text.
  std::string SendEcho(const std::string& iAddress, int16_t iTTL, int32_t iTimeOut);
  // Hop by hop to the target; `oResult` 0 when it was reached, 1 otherwise. A hop limit of -1
  // goes as far as the time to live can (255 hops). A trace ends as not reachable after three
  // replies in a row from the same router (one that answers for every hop behind it) or after
  // a minute in all.
  std::vector<std::string> TraceRoute(const std::string& iAddress, int32_t iTimeOut,
                                      int32_t& oResult, int16_t iHopLimit = -1);

  // The first address of a name (empty: this computer) as dotted text; empty when unknown.
  std::string GetHostIP(const std::string& iHostName);
  // The same as the 4 address bytes read as one number in memory order; 0 when unknown.
  int32_t GetHostIPAsLong(const std::string& iHostName);
  // The same as bytes; empty when unknown.
  Bytes GetHostIPAsBytes(const std::string& iHostName);

  // The text of an echo status number; empty for an unknown number.
  static std::string StatusText(uint32_t status);

 private:
  // The target of an echo: a dotted address as it stands, anything else resolved by name.
  std::optional<Ipv4Address> zzzINetAddr(const std::string& iAddress);
  std::optional<EchoReply> Echo(IcmpHandle& handle, const std::string& target, int16_t ttl,
                                int32_t timeOut);

  HostIcmp& icmp_;
  std::string decimalSeparator_;
  Clock clock_ = [] { return std::chrono::steady_clock::now(); };
};

}  // namespace velmora
