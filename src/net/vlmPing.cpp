/*
 * Sends ICMP echoes through the host's ICMP service and turns each outcome into report text. PING
 * and SendEcho each open a handle, pass the target to Echo, format the reply and close the handle.
 * Echo takes a dotted address as it stands and resolves anything else by name through
 * GetHostIPAsBytes. TraceRoute resolves its target once, then calls SendEcho with a rising time to
 * live. It sorts each returned line by its first words and times each echo with the injectable
 * clock. Every public call runs its work inside a Guard and hands results out through captured
 * references.
 */
#include "net/vlmPing.h"

#include <cctype>
#include <chrono>
#include <map>

#include "base/FormatPicture.h"
#include "base/Guard.h"
#include "base/Trim.h"
#include "platform/host/Ui.h"

namespace velmora {
namespace {

// TraceRoute recognises a time-out by the "****" this text starts with, so changing the text
// changes how a trace reads its echoes.
constexpr const char* kTimeoutLine = "****  ICMP Request Timeout  ****";
constexpr const char* kNoHandle = "Unable to Create File Handle";
constexpr const char* kClosedWithError = "ICMP Closed with Error";
constexpr uint8_t kTypeOfService = 8;
// A hop is tried this many times in a row before it is reported as silent.
constexpr int kTimeoutsPerHop = 4;
// The request's time to live is one byte, so no trace goes further than this.
constexpr int kMostHops = 255;

std::string Dotted(const Ipv4Address& address) {
  return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." +
         std::to_string(address[2]) + "." + std::to_string(address[3]);
}

// Like "#*.#*.#*.#*": a digit first, then three dots each followed by a digit.
bool LooksDotted(const std::string& text) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  int dots = 0;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == '.' && std::isdigit(static_cast<unsigned char>(text[i + 1]))) ++dots;
  }
  return dots >= 3;
}

// One part of a dotted address in C notation (decimal, 0 octal, 0x hexadecimal), as the
// platform's address conversion reads it.
std::optional<uint32_t> AddressPart(const std::string& part) {
  if (part.empty()) return {};
  int base = 10;
  size_t start = 0;
  // "0x1F" is read as hexadecimal from its third character and "010" as octal, which is 8. A lone
  // "0" stays decimal because the prefix tests need two characters.
  if (part.size() > 1 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    base = 16;
    start = 2;
  } else if (part.size() > 1 && part[0] == '0') {
    base = 8;
    start = 1;
  }
  // "0x" with no digits after it is refused. A lone octal "0" cannot reach here, because octal
  // needs at least two characters.
  if (start == part.size() && base == 16) return {};
  uint32_t value = 0;
  for (size_t i = start; i < part.size(); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(part[i])));
    // Any character that is not a hexadecimal digit becomes 99, which no base accepts.
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                                                                  : 99;
    if (digit >= base) return {};
    value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
    // The value is checked after every digit, so it can never grow past 255. For example, "0x100"
    // goes 1, 16, 256 and is refused at its third digit, while "0377" is 255 and passes.
    if (value > 255) return {};
  }
  return value;
}

std::optional<Ipv4Address> ParseDotted(const std::string& text) {
  Ipv4Address address{};
  size_t start = 0;
  for (size_t i = 0; i < 4; ++i) {
    // The first three parts end at the next dot and the fourth takes the rest of the text. A
    // missing dot gives no address.
    const size_t stop = i < 3 ? text.find('.', start) : text.size();
    if (stop == std::string::npos) return {};
    const auto part = AddressPart(text.substr(start, stop - start));
    if (!part) return {};
    address[i] = static_cast<uint8_t>(*part);
    start = stop + 1;
  }
  // The platform's "no address".
  if (address == Ipv4Address{255, 255, 255, 255}) return {};
  return address;
}

std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text.substr(0, width)
                              : std::string(width - text.size(), ' ') + text;
}

}  // namespace

const std::string vlmPing::kPayload =
    "abcdefghijklmnopqrstuvwabcdefghijklmnopqrstuvwabcdefghijklmnopqr";

vlmPing::vlmPing(HostIcmp& icmp, std::string decimalSeparator)
    : icmp_(icmp), decimalSeparator_(std::move(decimalSeparator)) {}

// The table is built on the first call and only read after that.
std::string vlmPing::StatusText(uint32_t status) {
  static const std::map<uint32_t, std::string> texts = {
      {0, "Success"},
      {11001, "Buffer too Small"},
      {11002, "Dest Network Not Reachable"},
      {11003, "Dest Host Not Reachable"},
      {11004, "Dest Protocol Not Reachable"},
      {11005, "Dest Port Not Reachable"},
      {11006, "No Resources Available"},
      {11007, "Bad Option"},
      {11008, "Hardware Error"},
      {11009, "Packet too Big"},
      {11010, "Rqst Timed Out"},
      {11011, "Bad Request"},
      {11012, "Bad Route"},
      {11013, "TTL Exprd in Transit"},
      {11014, "TTL Exprd Reassemb"},
      {11015, "Parameter Problem"},
      {11016, "Source Quench"},
      {11017, "Option too Big"},
      {11018, " Bad Destination"},
      {11019, "Address Deleted"},
      {11020, "Spec MTU Change"},
      {11021, "MTU Change"},
      {11022, "Unload"},
      {11050, "General Failure"},
  };
  const auto found = texts.find(status);
  return found == texts.end() ? "" : found->second;
}

// A name's answer counts only when it has exactly four bytes. Because the lookup goes through
// GetHostIPAsBytes, an empty name resolves this computer's own name.
std::optional<Ipv4Address> vlmPing::zzzINetAddr(const std::string& iAddress) {
  if (LooksDotted(iAddress)) return ParseDotted(iAddress);
  const Bytes bytes = GetHostIPAsBytes(iAddress);
  if (bytes.size() != 4) return {};
  return Ipv4Address{static_cast<uint8_t>(bytes[0]), static_cast<uint8_t>(bytes[1]),
                     static_cast<uint8_t>(bytes[2]), static_cast<uint8_t>(bytes[3])};
}

// An address that cannot be had is sent nowhere: the platform gives no reply for it either
// (here 0.0.0.0 would reach this computer).
std::optional<EchoReply> vlmPing::Echo(IcmpHandle& handle, const std::string& target, int16_t ttl,
                                       int32_t timeOut) {
  const auto address = zzzINetAddr(target);
  if (!address || *address == Ipv4Address{}) return {};
  EchoRequest request;
  request.address = *address;
  // Only the low eight bits of `ttl` reach the request.
  request.timeToLive = static_cast<uint8_t>(ttl);
  request.typeOfService = kTypeOfService;
  request.data = kPayload;
  // Tenths of a second become milliseconds, and a negative time-out is treated as 0. For example,
  // 50 gives 5000 ms.
  request.timeoutMs = static_cast<uint32_t>(std::max<int32_t>(timeOut, 0)) * 100u;
  return handle.Send(request);
}

bool vlmPing::PING(const std::string& iHost, int16_t iTTL, int32_t iTimeOut,
                   std::string& oResponse) {
  // The work runs inside guard.Do. `replied` and `oResponse` are written through the lambda's
  // references, so they hold the outcome after it returns.
  Guard guard("vlmPing", "PING", this);
  bool replied = false;
  guard.Do([&] {
    const auto handle = icmp_.Open();
    if (!handle) {
      Ui::Get().MessageBox(kNoHandle, "ICMP Error");
      // Without a handle nothing is sent and nothing can be closed.
      oResponse = kClosedWithError;
      return;
    }
    const auto reply = Echo(*handle, iHost, iTTL, iTimeOut);
    if (!reply) {
      // No address and no answer are both reported as a time-out.
      oResponse = std::string(kTimeoutLine) + "\r\n";
    } else {
      oResponse = "Reply from " + Dotted(reply->address) + ": ";
      // Only status Success counts as a reply. Any other status still gives a "Reply from" line
      // with the status text and number.
      if (reply->status == icmpStatus::Success) {
        oResponse += "Bytes = " + std::to_string(reply->dataSize) + " " +
                     "RTT = " + std::to_string(reply->roundTripMs) + " " +
                     "iTTL [ms] = " + std::to_string(reply->timeToLive) + " ";
        replied = true;
      } else {
        oResponse += StatusText(reply->status) + " (" + std::to_string(reply->status) + ")";
      }
    }
    // A failed close replaces whatever was reported and clears `replied`, even after a good echo.
    if (!handle->Close()) {
      oResponse = kClosedWithError;
      replied = false;
    }
  });
  return replied;
}

// TraceRoute depends on the first words of this text ("****", "Reply from ", or an error) and on
// the address it contains.
std::string vlmPing::SendEcho(const std::string& iAddress, int16_t iTTL, int32_t iTimeOut) {
  Guard guard("vlmPing", "SendEcho", this);
  std::string result;
  guard.Do([&] {
    const auto handle = icmp_.Open();
    if (!handle) {
      result = std::string("ICMP Error : ") + kNoHandle;
      return;
    }
    const auto reply = Echo(*handle, iAddress, iTTL, iTimeOut);
    if (!reply) {
      result = kTimeoutLine;
    } else if (reply->status == icmpStatus::Success) {
      result = "Reply from " + Dotted(reply->address) +
               ": Bytes = " + std::to_string(reply->dataSize) +
               " RTT = " + std::to_string(reply->roundTripMs) +
               "ms TTL = " + std::to_string(reply->timeToLive);
    } else {
      result = "Reply from " + Dotted(reply->address) + ": " + StatusText(reply->status) + " (" +
               std::to_string(reply->status) + ")";
    }
    // All three echo outcomes end in CR LF. The two "ICMP Error : " texts replace the result and
    // have none.
    result += "\r\n";
    if (!handle->Close()) result = std::string("ICMP Error : ") + kClosedWithError;
  });
  return result;
}

std::vector<std::string> vlmPing::TraceRoute(const std::string& iAddress, int32_t iTimeOut,
                                             int32_t& oResult, int16_t iHopLimit) {
  Guard guard("vlmPing", "TraceRoute", this);
  std::vector<std::string> lines;
  // 1 stays unless the host is reached, including when the name cannot be resolved.
  oResult = 1;
  guard.Do([&] {
    // The target is resolved once into dotted text, so every hop's echo goes to the same address
    // and replies can be matched against it.
    const std::string target = GetHostIP(iAddress);
    if (target.empty()) {
      lines.push_back("Host could not be resolved : " + iAddress);
      return;
    }
    // For example, a hop limit of 30 gives hops 1 to 29, and -1 gives 1 to 255.
    const int lastHop = iHopLimit == -1 ? kMostHops : std::min<int>(iHopLimit - 1, kMostHops);
    int hop = 1;
    int timeouts = 0;
    std::string lastRouter;
    int sameRouter = 0;
    const auto traceStart = clock_();
    while (hop <= lastHop) {
      // The whole-trace limit is checked only before each echo, so a running echo finishes first.
      if (clock_() - traceStart >= kTraceLimit) break;
      const auto start = clock_();
      const std::string echo = SendEcho(target, static_cast<int16_t>(hop), iTimeOut);
      // Each hop's time covers the whole SendEcho call, in seconds. It is shown with three
      // decimals using the user's separator.
      const double seconds = std::chrono::duration<double>(clock_() - start).count();
      const std::string time = " Time: " + FormatPicture(seconds, "0.000", decimalSeparator_);
      // The host counts as reached when the echo text contains the target address anywhere.
      if (echo.find(target) != std::string::npos) {
        lines.push_back("Host reached: " + RightAligned(target, 15) + time);
        oResult = 0;
        return;
      }
      if (echo.starts_with("****")) {
        // A time-out repeats the same hop without moving on, up to four tries.
        if (++timeouts < kTimeoutsPerHop) continue;
        lines.push_back("Host not reachable : " + target + time);
        // Without a hop limit, one silent hop ends the trace.
        if (iHopLimit == -1) return;
        // With a hop limit the trace goes on behind a silent hop, up to the limit.
        timeouts = 0;
        ++hop;
      } else if (echo.starts_with("Reply from ")) {
        const std::string router = echo.substr(11, echo.find(':') - 11);
        lines.push_back("Reply from  : " + RightAligned(router, 15) + time);
        // The count runs over consecutive replies only. The same router at hops 5, 6 and 7 counts
        // 1, 2, 3 and stops the trace.
        sameRouter = router == lastRouter ? sameRouter + 1 : 1;
        lastRouter = router;
        // A router that answers for every hop behind it would do so up to the last one.
        if (sameRouter >= kSameRouterLimit) break;
        timeouts = 0;
        ++hop;
      } else {
        // No ICMP channel, or it failed: trying the hop again cannot help.
        lines.push_back(std::string(Trim(echo, "\r\n")));
        return;
      }
    }
    // A closing line is added without a hop limit, after a same-router stop, or when the time
    // limit ended the trace with hops left. A limited trace that used all its hops adds none.
    if (iHopLimit == -1 || sameRouter >= kSameRouterLimit || hop <= lastHop) {
      lines.push_back("Host not reachable : " + target);
    }
  });
  return lines;
}

// An empty name asks for the host's own name, trimmed of spaces. The result is empty when nothing
// resolves.
Bytes vlmPing::GetHostIPAsBytes(const std::string& iHostName) {
  Guard guard("vlmPing", "GetHostIPAsBytes", this);
  Bytes bytes;
  guard.Do([&] {
    const std::string name =
        iHostName.empty() ? std::string(Trim(icmp_.HostName(), " ")) : iHostName;
    const auto address = icmp_.Resolve(name);
    if (address) bytes.assign(address->begin(), address->end());
  });
  return bytes;
}

std::string vlmPing::GetHostIP(const std::string& iHostName) {
  const Bytes bytes = GetHostIPAsBytes(iHostName);
  if (bytes.size() != 4) return "";
  return Dotted({static_cast<uint8_t>(bytes[0]), static_cast<uint8_t>(bytes[1]),
                 static_cast<uint8_t>(bytes[2]), static_cast<uint8_t>(bytes[3])});
}

int32_t vlmPing::GetHostIPAsLong(const std::string& iHostName) {
  const Bytes bytes = GetHostIPAsBytes(iHostName);
  if (bytes.size() != 4) return 0;
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i)
    value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << (8 * i);
  return static_cast<int32_t>(value);
}

}  // namespace velmora
