/*
 * Sends ICMP echo requests and waits for their replies or errors, resolves IPv4 names within a
 * time limit, and maps ICMP types and codes to status numbers. LinuxIcmp::Open tries an
 * unprivileged datagram ICMP socket and a raw socket, as the configured SocketKind allows, and
 * wraps the descriptor in SocketHandle. Each Send bumps the handle's sequence number, sends one
 * packet and polls until a matching reply, a matching error or the deadline; replies come from the
 * datagram socket's normal or error queue, or are parsed with their IP header from a raw socket.
 * Resolve uses glibc's asynchronous getaddrinfo so the wait can be bounded.
 */
#include "platform/linux/LinuxIcmp.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "platform/linux/FileDescriptor.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

// Eight header bytes: type, code, checksum, identifier and sequence number.
constexpr size_t kIcmpHeader = 8;

// Internet checksum: big-endian 16-bit words are summed, an odd last byte counts as a high byte,
// carries are folded back and the result is complemented; e.g. a sum of 0x2FFFE folds to 0xFFFE +
// 0x2 = 0x10000, then to 0x0001, giving 0xFFFE.
uint16_t Checksum(const std::string& packet) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < packet.size(); i += 2) {
    sum += static_cast<uint32_t>(static_cast<uint8_t>(packet[i]) << 8 |
                                 static_cast<uint8_t>(packet[i + 1]));
  }
  if (packet.size() % 2) sum += static_cast<uint32_t>(static_cast<uint8_t>(packet.back()) << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

// Reads a big-endian 16-bit field, the order in which ICMP carries identifier and sequence.
uint16_t Read16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

// in_addr holds the address in network order, so its four bytes copy straight into the array in
// dotted order.
Ipv4Address AddressOf(const in_addr& address) {
  Ipv4Address bytes;
  std::memcpy(bytes.data(), &address, 4);
  return bytes;
}

// An echo request: type 8, code 0, then identifier, sequence number and data.
std::string EchoPacket(uint16_t id, uint16_t sequence, const std::string& data) {
  std::string packet(kIcmpHeader, '\0');
  packet[0] = ICMP_ECHO;
  packet[4] = static_cast<char>(id >> 8);
  packet[5] = static_cast<char>(id & 0xFF);
  packet[6] = static_cast<char>(sequence >> 8);
  packet[7] = static_cast<char>(sequence & 0xFF);
  packet += data;
  // The checksum covers header and data while bytes 2 and 3 are still zero, and is then stored
  // high byte first.
  const uint16_t sum = Checksum(packet);
  packet[2] = static_cast<char>(sum >> 8);
  packet[3] = static_cast<char>(sum & 0xFF);
  return packet;
}

class SocketHandle : public IcmpHandle {
 public:
  SocketHandle(FileDescriptor fd, bool raw) : fd_(std::move(fd)), raw_(raw) {
    // Mixing the process id with this object's address gives distinct handles distinct
    // identifiers; only the raw path compares replies against it.
    id_ = static_cast<uint16_t>(getpid() ^ reinterpret_cast<uintptr_t>(this));
  }

  std::optional<EchoReply> Send(const EchoRequest& request) override {
    const int ttl = request.timeToLive;
    const int tos = request.typeOfService;
    setsockopt(fd_.Get(), IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
    setsockopt(fd_.Get(), IPPROTO_IP, IP_TOS, &tos, sizeof tos);
    // Each request gets a new sequence number, wrapping after 65535, that every reader matches, so
    // a late reply to an earlier request is discarded.
    ++sequence_;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    std::memcpy(&target.sin_addr, request.address.data(), 4);
    const std::string packet = EchoPacket(id_, sequence_, request.data);
    // start is both the base of the deadline and of the round-trip time, so the timeout covers
    // sending as well as waiting.
    const auto start = Clock::now();
    if (sendto(fd_.Get(), packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&target),
               sizeof target) < 0) {
      return {};
    }
    const auto deadline = start + std::chrono::milliseconds(request.timeoutMs);
    for (;;) {
      // left is recomputed on each pass, so a stray message does not extend the total wait; with
      // timeoutMs 1000 and a stray packet at 600 ms, the next poll waits about 400 ms.
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return {};
      pollfd ready{fd_.Get(), POLLIN, 0};
      // A poll timeout or failure loops back, and the deadline check then ends the wait once time
      // is up.
      if (poll(&ready, 1, static_cast<int>(left)) <= 0) continue;
      std::optional<EchoReply> reply;
      // POLLERR is checked first: with IP_RECVERR set, queued ICMP errors are signalled this way
      // on the datagram socket.
      if (ready.revents & POLLERR) {
        reply = ReadError(request);
      } else if (ready.revents & POLLIN) {
        reply = raw_ ? ReadRaw(request) : ReadDatagram();
      }
      // Messages that cannot be read or belong to another request are dropped and the wait goes
      // on.
      if (!reply) continue;
      // Errors get a round-trip time as well as replies.
      reply->roundTripMs = static_cast<uint32_t>(
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
      return reply;
    }
  }

  bool Close() override { return close(fd_.Release()) == 0; }

 private:
  // A datagram socket gets its own replies only, without the IP header; the TTL comes as
  // control data.
  std::optional<EchoReply> ReadDatagram() {
    uint8_t buffer[2048];
    char control[256];
    sockaddr_in from{};
    iovec data{buffer, sizeof buffer};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t size = recvmsg(fd_.Get(), &message, MSG_DONTWAIT);
    // Only an echo reply carrying this handle's current sequence counts; the identifier is not
    // compared here.
    if (size < static_cast<ssize_t>(kIcmpHeader) || buffer[0] != ICMP_ECHOREPLY ||
        Read16(buffer + 6) != sequence_) {
      return {};
    }
    EchoReply reply;
    reply.address = AddressOf(from.sin_addr);
    // The 8-byte ICMP header is subtracted: 40 bytes received means 32 data bytes.
    reply.dataSize = static_cast<uint16_t>(size - static_cast<ssize_t>(kIcmpHeader));
    // The TTL control message comes because DatagramSocket enabled IP_RECVTTL; without it
    // timeToLive keeps its default.
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item; item = CMSG_NXTHDR(&message, item)) {
      if (item->cmsg_level == IPPROTO_IP && item->cmsg_type == IP_TTL) {
        int ttl = 0;
        std::memcpy(&ttl, CMSG_DATA(item), sizeof ttl);
        reply.timeToLive = static_cast<uint8_t>(ttl);
      }
    }
    return reply;
  }

  // ICMP errors for a datagram socket wait in its error queue, with the router that sent them.
  std::optional<EchoReply> ReadError(const EchoRequest& request) {
    uint8_t buffer[2048];
    char control[512];
    iovec data{buffer, sizeof buffer};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // MSG_ERRQUEUE returns the queued error with the original echo request as payload, which is
    // why the sequence is read from buffer + 6.
    const ssize_t size = recvmsg(fd_.Get(), &message, MSG_ERRQUEUE | MSG_DONTWAIT);
    if (size < static_cast<ssize_t>(kIcmpHeader) || Read16(buffer + 6) != sequence_) return {};
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item; item = CMSG_NXTHDR(&message, item)) {
      if (item->cmsg_level != IPPROTO_IP || item->cmsg_type != IP_RECVERR) continue;
      sock_extended_err error{};
      std::memcpy(&error, CMSG_DATA(item), sizeof error);
      // Errors raised locally rather than by an ICMP message are skipped.
      if (error.ee_origin != SO_EE_ORIGIN_ICMP) continue;
      sockaddr_in offender{};
      // With IP_RECVERR the offender's address follows the sock_extended_err structure in the same
      // control message.
      std::memcpy(&offender, reinterpret_cast<const uint8_t*>(CMSG_DATA(item)) + sizeof error,
                  sizeof offender);
      EchoReply reply;
      // When no IPv4 offender is given, the request's own target is reported.
      reply.address =
          offender.sin_family == AF_INET ? AddressOf(offender.sin_addr) : request.address;
      reply.status = LinuxIcmp::StatusOf(error.ee_type, error.ee_code);
      return reply;
    }
    return {};
  }

  // A raw socket sees every ICMP message of the host, IP header first: the echo reply to this
  // request, or an error that quotes it.
  std::optional<EchoReply> ReadRaw(const EchoRequest& request) {
    uint8_t buffer[4096];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t size = recvfrom(fd_.Get(), buffer, sizeof buffer, MSG_DONTWAIT,
                                  reinterpret_cast<sockaddr*>(&from), &length);
    if (size < 20) return {};
    // The low nibble of the first byte counts 32-bit words: 0x45 gives a 20-byte header, 0x46
    // gives 24.
    const size_t header = (buffer[0] & 0x0F) * 4u;
    if (static_cast<size_t>(size) < header + kIcmpHeader) return {};
    const uint8_t* icmp = buffer + header;
    EchoReply reply;
    reply.address = AddressOf(from.sin_addr);
    // Byte 8 of the IP header is the received packet's TTL.
    reply.timeToLive = buffer[8];
    if (icmp[0] == ICMP_ECHOREPLY) {
      // A raw socket sees echo replies meant for any process, so both identifier and sequence must
      // match.
      if (Read16(icmp + 4) != id_ || Read16(icmp + 6) != sequence_) return {};
      reply.dataSize = static_cast<uint16_t>(static_cast<size_t>(size) - header - kIcmpHeader);
      return reply;
    }
    // Any other ICMP type counts only when it quotes this very request.
    if (!QuotesThisRequest(icmp + kIcmpHeader, static_cast<size_t>(size) - header - kIcmpHeader,
                           request)) {
      return {};
    }
    reply.status = LinuxIcmp::StatusOf(icmp[0], icmp[1]);
    return reply;
  }

  // An error message quotes the IP header and the first 8 bytes of the packet it is about.
  bool QuotesThisRequest(const uint8_t* quoted, size_t size, const EchoRequest& request) const {
    if (size < 20) return false;
    // The quoted header length is read the same way; byte 9 of the quoted header is the protocol
    // and bytes 16 to 19 the destination.
    const size_t header = (quoted[0] & 0x0F) * 4u;
    if (size < header + kIcmpHeader || quoted[9] != IPPROTO_ICMP) return false;
    // The quoted destination must be this request's target before the quoted echo header is
    // compared.
    if (std::memcmp(quoted + 16, request.address.data(), 4) != 0) return false;
    const uint8_t* echo = quoted + header;
    return echo[0] == ICMP_ECHO && Read16(echo + 4) == id_ && Read16(echo + 6) == sequence_;
  }

  FileDescriptor fd_;
  bool raw_;
  uint16_t id_ = 0;
  uint16_t sequence_ = 0;
};

// Both options are needed by the readers, IP_RECVERR for errors and IP_RECVTTL for the reply TTL;
// a socket where either cannot be set is discarded so Open moves on to a raw socket.
FileDescriptor DatagramSocket() {
  FileDescriptor fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
  const int on = 1;
  if (fd.Valid() && (setsockopt(fd.Get(), IPPROTO_IP, IP_RECVERR, &on, sizeof on) != 0 ||
                     setsockopt(fd.Get(), IPPROTO_IP, IP_RECVTTL, &on, sizeof on) != 0)) {
    fd.Reset();
  }
  return fd;
}

}  // namespace

std::unique_ptr<IcmpHandle> LinuxIcmp::Open() {
  // Any and Datagram try the datagram socket first, Any and Raw then try a raw socket; nullptr
  // means neither could be opened.
  if (kind_ != SocketKind::Raw) {
    FileDescriptor fd = DatagramSocket();
    if (fd.Valid()) return std::make_unique<SocketHandle>(std::move(fd), false);
  }
  if (kind_ != SocketKind::Datagram) {
    FileDescriptor fd(socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (fd.Valid()) return std::make_unique<SocketHandle>(std::move(fd), true);
  }
  return nullptr;
}

namespace {

// One lookup of glibc's asynchronous resolver. It must outlive the lookup: one that could not
// be cancelled in time is left to finish on the resolver's thread, and is not freed.
struct Lookup {
  std::string name;
  addrinfo hints{};
  gaicb request{};
};

}  // namespace

std::optional<Ipv4Address> LinuxIcmp::Resolve(const std::string& name) const {
  if (name.empty()) return {};
  // The lookup lives on the heap because the resolver may still write into it after this function
  // returns.
  auto lookup = std::make_unique<Lookup>();
  lookup->name = name;
  lookup->hints.ai_family = AF_INET;
  // The SOCK_RAW hint limits the results to one entry per address instead of one per socket type.
  lookup->hints.ai_socktype = SOCK_RAW;
  lookup->request.ar_name = lookup->name.c_str();
  lookup->request.ar_request = &lookup->hints;
  gaicb* requests[] = {&lookup->request};
  if (getaddrinfo_a(GAI_NOWAIT, requests, 1, nullptr) != 0) return {};
  // The limit is split into whole seconds and remaining nanoseconds: 5250 ms gives {5, 250000000}.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(resolveLimit_);
  const timespec limit{static_cast<time_t>(seconds.count()),
                       static_cast<long>((resolveLimit_ - seconds).count() * 1000000)};
  const gaicb* waiting[] = {&lookup->request};
  // An interrupted wait is restarted with the full limit again.
  int result = gai_suspend(waiting, 1, &limit);
  while (result == EAI_INTR) result = gai_suspend(waiting, 1, &limit);
  // Still in progress means the limit passed; when cancelling fails the resolver still owns the
  // request, so the Lookup is released without being freed.
  if (gai_error(&lookup->request) == EAI_INPROGRESS) {
    if (gai_cancel(&lookup->request) != EAI_CANCELED) lookup.release();
    return {};
  }
  addrinfo* found = lookup->request.ar_result;
  if (gai_error(&lookup->request) != 0 || !found) return {};
  // Only the first result is used; with AF_INET hints it holds a sockaddr_in.
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  const Ipv4Address bytes = AddressOf(address->sin_addr);
  freeaddrinfo(found);
  return bytes;
}

std::string LinuxIcmp::HostName() const {
  char name[256] = {};
  // One byte of the zeroed buffer is kept back so a truncated name stays terminated.
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

uint32_t LinuxIcmp::StatusOf(uint8_t type, uint8_t code) {
  switch (type) {
    case ICMP_ECHOREPLY:
      return icmpStatus::Success;
    case ICMP_DEST_UNREACH:
      // Network-level codes become DestNetUnreachable, fragmentation-needed becomes PacketTooBig,
      // and every other code, host unreachable among them, becomes DestHostUnreachable.
      switch (code) {
        case ICMP_NET_UNREACH:
        case ICMP_NET_UNKNOWN:
        case ICMP_NET_ANO:
        case ICMP_NET_UNR_TOS:
          return icmpStatus::DestNetUnreachable;
        case ICMP_PROT_UNREACH:
          return icmpStatus::DestProtocolUnreachable;
        case ICMP_PORT_UNREACH:
          return icmpStatus::DestPortUnreachable;
        case ICMP_FRAG_NEEDED:
          return icmpStatus::PacketTooBig;
        default:
          return icmpStatus::DestHostUnreachable;
      }
    case ICMP_TIME_EXCEEDED:
      // A fragment reassembly timeout is told apart from a TTL running out in transit.
      return code == ICMP_EXC_FRAGTIME ? icmpStatus::TtlExpiredReassembly
                                       : icmpStatus::TtlExpiredTransit;
    case ICMP_PARAMETERPROB:
      return icmpStatus::ParameterProblem;
    case ICMP_SOURCE_QUENCH:
      return icmpStatus::SourceQuench;
    default:
      return icmpStatus::GeneralFailure;
  }
}

}  // namespace velmora
