/*
 * Builds the adapter table of the current network namespace. DumpLinks sends one RTM_GETLINK dump
 * request over a netlink socket and parses each RTM_NEWLINK reply into LinkFacts with ReadLink.
 * Table then asks the ethtool and wireless ioctls, on a separate datagram socket, for speed,
 * driver and wireless-ness, composes a description, maps hardware type and state through TypeOf
 * and OperStatus, and sorts the rows by interface index. A failed dump yields no table at all,
 * while a failed ioctl only leaves that row's speed and driver empty.
 */
#include "platform/linux/LinuxHostAdapters.h"

#include <linux/ethtool.h>
#include <linux/if.h>
#include <linux/if_arp.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sockios.h>
#include <linux/wireless.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/linux/FileDescriptor.h"

namespace velmora {
namespace {

// Cap on stored hardware address bytes; a longer IFLA_ADDRESS payload keeps only its first eight.
constexpr size_t kMostAddressBytes = 8;
// Descriptions are truncated to this many bytes after the name and the alias, driver or kind are
// joined.
constexpr size_t kMostDescription = 255;

// Everything one RTM_NEWLINK message gives: the row fields read directly, plus the raw flags,
// operstate, hardware type and the texts Table needs to finish the row.
struct LinkFacts {
  AdapterRow row;
  std::string alias;
  std::string kind;  // of IFLA_LINKINFO: veth, dummy, bridge...
  uint8_t operState = IF_OPER_UNKNOWN;
  unsigned flags = 0;
  uint16_t hardwareType = 0;
};

// Whether a whole netlink message lies in the `left` bytes at `message` (the kernel's own
// macro compares its unsigned length with a signed one).
bool WholeMessage(const nlmsghdr* message, size_t left) {
  return left >= sizeof(nlmsghdr) && message->nlmsg_len >= sizeof(nlmsghdr) &&
         message->nlmsg_len <= left;
}

// strnlen bounds the copy by the payload size, so an attribute without a terminating NUL is still
// read only within itself.
std::string AttributeText(const rtattr* attribute) {
  const char* data = static_cast<const char*>(RTA_DATA(attribute));
  const size_t size = RTA_PAYLOAD(attribute);
  return std::string(data, strnlen(data, size));
}

// IFLA_LINKINFO nests its own attributes; only IFLA_INFO_KIND is kept, and the other nested items
// are walked past.
void ReadLinkInfo(const rtattr* info, LinkFacts& facts) {
  int size = static_cast<int>(RTA_PAYLOAD(info));
  for (auto* item = static_cast<const rtattr*>(RTA_DATA(info)); RTA_OK(item, size);
       item = RTA_NEXT(item, size)) {
    if (item->rta_type == IFLA_INFO_KIND) facts.kind = AttributeText(item);
  }
}

LinkFacts ReadLink(const nlmsghdr* message) {
  const auto* link = static_cast<const ifinfomsg*>(NLMSG_DATA(message));
  LinkFacts facts;
  facts.row.index = static_cast<uint32_t>(link->ifi_index);
  facts.flags = link->ifi_flags;
  facts.hardwareType = link->ifi_type;
  // RTA_OK and RTA_NEXT shrink size as they advance, so the walk stops at the end of this
  // message's attributes even when the last one is cut short.
  int size = static_cast<int>(IFLA_PAYLOAD(message));
  for (const rtattr* item = IFLA_RTA(link); RTA_OK(item, size); item = RTA_NEXT(item, size)) {
    switch (item->rta_type) {
      case IFLA_IFNAME:
        facts.row.name = AttributeText(item);
        break;
      case IFLA_MTU:
        // memcpy copies sizeof mtu bytes without assuming the payload is aligned for that type.
        std::memcpy(&facts.row.mtu, RTA_DATA(item), sizeof facts.row.mtu);
        break;
      case IFLA_ADDRESS:
        facts.row.physicalAddress.assign(static_cast<const char*>(RTA_DATA(item)),
                                         std::min<size_t>(RTA_PAYLOAD(item), kMostAddressBytes));
        break;
      case IFLA_OPERSTATE:
        facts.operState = *static_cast<const uint8_t*>(RTA_DATA(item));
        break;
      case IFLA_IFALIAS:
        facts.alias = AttributeText(item);
        break;
      case IFLA_LINKINFO:
        ReadLinkInfo(item, facts);
        break;
      default:
        break;
    }
  }
  return facts;
}

// Every link of the namespace; nothing when the dump fails.
std::optional<std::vector<LinkFacts>> DumpLinks() {
  FileDescriptor fd(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
  if (!fd.Valid()) return {};
  // The five-second receive timeout turns a silent socket into a recv failure, which ends the dump
  // with no value instead of a hang.
  timeval wait{5, 0};
  setsockopt(fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  struct {
    nlmsghdr header;
    ifinfomsg link;
  } request{};
  request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
  request.header.nlmsg_type = RTM_GETLINK;
  // NLM_F_DUMP asks for every link at once; ifi_family AF_UNSPEC applies no family filter.
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.header.nlmsg_seq = 1;
  request.link.ifi_family = AF_UNSPEC;
  if (send(fd.Get(), &request, request.header.nlmsg_len, 0) < 0) return {};
  std::vector<LinkFacts> links;
  // One recv may return several messages; the 64 KiB buffer takes a batch of them.
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t got = recv(fd.Get(), buffer.data(), buffer.size(), 0);
    // A timeout, error or closed socket before NLMSG_DONE discards everything collected so far.
    if (got <= 0) return {};
    const char* at = buffer.data();
    for (size_t left = static_cast<size_t>(got);
         WholeMessage(reinterpret_cast<const nlmsghdr*>(at), left);) {
      const auto* message = reinterpret_cast<const nlmsghdr*>(at);
      // Messages are padded to 4-byte alignment; the step is clamped to left so an unpadded final
      // message cannot move at past the received data.
      const size_t step = std::min<size_t>(NLMSG_ALIGN(message->nlmsg_len), left);
      at += step;
      left -= step;
      // NLMSG_DONE ends the dump with what was collected, an NLMSG_ERROR anywhere voids it, and
      // other message types are skipped.
      if (message->nlmsg_type == NLMSG_DONE) return links;
      if (message->nlmsg_type == NLMSG_ERROR) return {};
      if (message->nlmsg_type == RTM_NEWLINK) links.push_back(ReadLink(message));
    }
  }
}

// Speed and driver from the ethtool ioctl; interfaces without a driver that tells (loopback,
// dummy) keep 0 and an empty driver.
void AskDriver(int fd, const std::string& name, AdapterRow& row, std::string& driver,
               bool& wireless) {
  ifreq request{};
  // Copying at most IFNAMSIZ - 1 bytes leaves the zeroed last byte as terminator for an over-long
  // name; the same holds for the wireless request below.
  std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
  ethtool_cmd settings{};
  settings.cmd = ETHTOOL_GSET;
  request.ifr_data = reinterpret_cast<char*>(&settings);
  if (ioctl(fd, SIOCETHTOOL, &request) == 0) {
    // The speed arrives in Mbit/s and is widened to 64 bits before scaling, so a 10000 Mbit/s link
    // (10^10 bit/s) saturates at 0xFFFFFFFF instead of wrapping; rejected readings leave
    // speedBitPerSec untouched.
    const uint32_t mbits = ethtool_cmd_speed(&settings);
    if (mbits != 0 && mbits != static_cast<uint32_t>(SPEED_UNKNOWN) && mbits != 0xFFFF) {
      row.speedBitPerSec =
          static_cast<uint32_t>(std::min<uint64_t>(uint64_t{mbits} * 1000000u, 0xFFFFFFFFu));
    }
  }
  ethtool_drvinfo info{};
  info.cmd = ETHTOOL_GDRVINFO;
  request.ifr_data = reinterpret_cast<char*>(&info);
  if (ioctl(fd, SIOCETHTOOL, &request) == 0)
    driver = std::string(info.driver, strnlen(info.driver, sizeof info.driver));
  iwreq wirelessRequest{};
  std::strncpy(wirelessRequest.ifr_name, name.c_str(), IFNAMSIZ - 1);
  // SIOCGIWNAME succeeds only for interfaces with wireless extensions, so success alone marks the
  // adapter wireless.
  wireless = ioctl(fd, SIOCGIWNAME, &wirelessRequest) == 0;
}

}  // namespace

uint32_t LinuxHostAdapters::OperStatus(uint8_t operState, bool up, bool carrier) {
  switch (operState) {
    case IF_OPER_UP:
      return 5;
    case IF_OPER_DORMANT:
      return 3;
    case IF_OPER_DOWN:
    case IF_OPER_LOWERLAYERDOWN:
      return 2;
    case IF_OPER_UNKNOWN:
      // Example: loopback reports unknown with IFF_UP and IFF_LOWER_UP both set, so it maps to 5;
      // the same with carrier off maps to 2.
      return up && carrier ? 5 : 2;
    default:  // not present, testing
      return 0;
  }
}

uint32_t LinuxHostAdapters::TypeOf(uint16_t hardwareType, bool wireless) {
  switch (hardwareType) {
    case ARPHRD_ETHER:
      // An Ethernet hardware type counts as wireless when the wireless ioctl succeeded for that
      // interface.
      return wireless ? 71 : 6;
    case ARPHRD_LOOPBACK:
      return 24;
    case ARPHRD_PPP:
      return 23;
    case ARPHRD_SLIP:
    case ARPHRD_CSLIP:
    case ARPHRD_SLIP6:
    case ARPHRD_CSLIP6:
      return 28;
    case ARPHRD_IEEE80211:
    case ARPHRD_IEEE80211_PRISM:
    case ARPHRD_IEEE80211_RADIOTAP:
      return 71;
    default:
      // Any hardware type not listed above gets 1.
      return 1;
  }
}

std::optional<std::vector<AdapterRow>> LinuxHostAdapters::Table() const {
  auto links = DumpLinks();
  if (!links) return {};
  // One control socket serves every ioctl; if it cannot be opened the rows still come out, but
  // without speed, driver or wireless detection.
  const FileDescriptor control(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  std::vector<AdapterRow> rows;
  for (auto& link : *links) {
    std::string driver;
    bool wireless = false;
    if (control.Valid()) AskDriver(control.Get(), link.row.name, link.row, driver, wireless);
    // Prefers the alias, then the driver, then the link kind: eth0 with driver e1000 and no alias
    // becomes "eth0 (e1000)", and the bare name is used when all three are empty.
    const std::string known = !link.alias.empty() ? link.alias
                              : !driver.empty()   ? driver
                                                  : link.kind;
    link.row.description = link.row.name + (known.empty() ? "" : " (" + known + ")");
    link.row.description.resize(std::min(link.row.description.size(), kMostDescription));
    link.row.type = TypeOf(link.hardwareType, wireless);
    // adminStatus follows IFF_UP: 1 when administratively up, 2 otherwise.
    link.row.adminStatus = (link.flags & IFF_UP) ? 1 : 2;
    link.row.operStatus =
        OperStatus(link.operState, (link.flags & IFF_UP) != 0, (link.flags & IFF_LOWER_UP) != 0);
    // link.row is moved out because links is not read after this loop.
    rows.push_back(std::move(link.row));
  }
  // Rows are put in interface index order whatever order the kernel dumped them in.
  std::sort(rows.begin(), rows.end(),
            [](const AdapterRow& a, const AdapterRow& b) { return a.index < b.index; });
  return rows;
}

}  // namespace velmora
