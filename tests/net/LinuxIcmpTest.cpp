/*
 * Tests LinuxIcmp with vlmPing on a real routed network of four namespaces, once for each socket
 * kind, plus a loopback echo, a name lookup that must give up, and the mapping of ICMP error type
 * and code to status numbers. The suite builds the network once in SetUpTestSuite and records any
 * failure in skipped_, which SetUp turns into a skip for every test. FromClient then runs each
 * check from the client's namespace.
 */
#include "platform/linux/LinuxIcmp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>

#include "net/vlmPing.h"
#include "support/TempFolder.h"
#include "support/TestNamespaces.h"

namespace velmora {
namespace {

// client 198.18.1.10 -- 198.18.1.11 router1 198.18.2.1 -- 198.18.2.2 router2 198.18.3.1
// -- 198.18.3.3 target. Router 1 has no route to 198.18.9.0/24 (host unreachable); router 2
// drops everything for 198.18.8.0/24 without a word.
class IcmpNetworkTest : public ::testing::TestWithParam<LinuxIcmp::SocketKind> {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    if (!testing::TestNamespaces::Available(why)) {
      skipped_ = why;
      return;
    }
    // Kept for the whole suite and deleted in TearDownTestSuite.
    net_ = new testing::TestNamespaces;
    auto& n = *net_;
    bool made = n.Add("c") && n.Add("r1") && n.Add("r2") && n.Add("t");
    // Each veth pair is made from the root namespace with its two ends placed straight into
    // neighbouring namespaces, giving the chain client, r1, r2, target.
    made =
        made &&
        n.Ip("",
             "link add c0 netns " + n.Id("c") + " type veth peer name r1a netns " + n.Id("r1")) &&
        n.Ip("",
             "link add r1b netns " + n.Id("r1") + " type veth peer name r2a netns " + n.Id("r2")) &&
        n.Ip("", "link add r2b netns " + n.Id("r2") + " type veth peer name t0 netns " + n.Id("t"));
    const std::pair<const char*, const char*> addresses[] = {
        {"c", "198.18.1.10/29 dev c0"},  {"r1", "198.18.1.11/29 dev r1a"},
        {"r1", "198.18.2.1/24 dev r1b"}, {"r2", "198.18.2.2/24 dev r2a"},
        {"r2", "198.18.3.1/24 dev r2b"}, {"t", "198.18.3.3/24 dev t0"}};
    for (const auto& [space, address] : addresses) {
      const std::string device = std::string(address).substr(std::string(address).find("dev ") + 4);
      made = made && n.Ip(space, std::string("addr add ") + address) &&
             n.Ip(space, "link set " + device + " up");
    }
    for (const char* space : {"c", "r1", "r2", "t"}) {
      // A zero ICMP rate limit keeps the kernel from dropping error replies when the tests send
      // several in quick succession.
      made = made && n.Ip(space, "link set lo up") && n.Set(space, "net/ipv4/icmp_ratelimit", "0");
    }
    // r2 has no default route, so it needs the route back to the client's /29; the unreachable
    // route on r1 and the blackhole on r2 give the two failure cases, and the ping group range
    // lets any group in c open a datagram ICMP socket.
    made = made && n.Ip("c", "route add default via 198.18.1.11") &&
           n.Ip("r1", "route add default via 198.18.2.2") &&
           n.Ip("r1", "route add unreachable 198.18.9.0/24") &&
           n.Ip("r2", "route add 198.18.1.8/29 via 198.18.2.1") &&
           n.Ip("r2", "route add blackhole 198.18.8.0/24") &&
           n.Ip("t", "route add default via 198.18.3.1") &&
           n.Set("r1", "net/ipv4/ip_forward", "1") && n.Set("r2", "net/ipv4/ip_forward", "1") &&
           n.Set("c", "net/ipv4/ping_group_range", "0 2147483647");
    if (!made) skipped_ = "the test network could not be built with ip";
  }

  static void TearDownTestSuite() {
    delete net_;
    net_ = nullptr;
  }

  void SetUp() override {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
  }

  // Runs `work` in the client's namespace with a ping of the socket kind under test.
  void FromClient(const std::function<void(vlmPing&)>& work) {
    net_->RunIn("c", [&] {
      LinuxIcmp icmp(GetParam());
      // A failed ASSERT ends only this lambda, so work never runs without a socket.
      ASSERT_NE(icmp.Open(), nullptr) << "no ICMP socket of this kind";
      vlmPing ping(icmp);
      work(ping);
    });
  }

  static std::vector<std::string> WithoutTimes(std::vector<std::string> lines) {
    // A line without " Time: " stays whole, because find returns npos and substr then keeps
    // everything.
    for (auto& line : lines) line = line.substr(0, line.find(" Time: "));
    return lines;
  }

  static inline testing::TestNamespaces* net_ = nullptr;
  static inline std::string skipped_;
};

TEST_P(IcmpNetworkTest, EchoRepliesAndErrors) {
  FromClient([](vlmPing& ping) {
    std::string response;
    // The iTTL of 62 shows that the reply came back across both routers.
    EXPECT_TRUE(ping.PING("198.18.3.3", 50, 30, response));
    EXPECT_TRUE(std::regex_match(
        response,
        std::regex(R"(Reply from 198\.18\.3\.3: Bytes = 64 RTT = \d+ iTTL \[ms\] = 62 )")))
        << response;
    EXPECT_TRUE(ping.PING("127.0.0.1", 50, 30, response)) << response;
    EXPECT_EQ(response.rfind("Reply from 127.0.0.1: Bytes = 64 ", 0), 0u) << response;

    // r1 answers for its unreachable route, a TTL of 1 expires at r1, and the blackhole gives no
    // answer at all, so only the timeout text comes back.
    EXPECT_FALSE(ping.PING("198.18.9.9", 50, 30, response));
    EXPECT_EQ(response, "Reply from 198.18.1.11: Dest Host Not Reachable (11003)");
    EXPECT_EQ(ping.SendEcho("198.18.3.3", 1, 30),
              "Reply from 198.18.1.11: TTL Exprd in Transit (11013)\r\n");
    EXPECT_FALSE(ping.PING("198.18.8.8", 50, 3, response));
    EXPECT_EQ(response, "****  ICMP Request Timeout  ****\r\n");
  });
}

TEST_P(IcmpNetworkTest, TraceRoutes) {
  FromClient([](vlmPing& ping) {
    int32_t result = -1;
    // Hops are listed in order and the last line is the target; result 0 means the target was
    // reached.
    EXPECT_EQ(
        WithoutTimes(ping.TraceRoute("198.18.3.3", 5, result)),
        (std::vector<std::string>{"Reply from  :     198.18.1.11", "Reply from  :      198.18.2.2",
                                  "Host reached:      198.18.3.3"}));
    EXPECT_EQ(result, 0);
    // The router's 198.18.1.11 contains the target's text.
    EXPECT_EQ(WithoutTimes(ping.TraceRoute("198.18.1.1", 5, result)),
              std::vector<std::string>{"Host reached:      198.18.1.1"});
    EXPECT_EQ(result, 0);
    // r1 answers, the blackhole at r2 stays silent, and the trace ends with a not-reachable line
    // and result 1 without listing the remaining hops.
    EXPECT_EQ(WithoutTimes(ping.TraceRoute("198.18.8.8", 5, result)),
              (std::vector<std::string>{"Reply from  :     198.18.1.11",
                                        "Host not reachable : 198.18.8.8"}));
    EXPECT_EQ(result, 1);
  });
}

// Every TEST_P runs once with raw and once with datagram sockets, and each run is named after its
// kind.
INSTANTIATE_TEST_SUITE_P(SocketKinds, IcmpNetworkTest,
                         ::testing::Values(LinuxIcmp::SocketKind::Raw,
                                           LinuxIcmp::SocketKind::Datagram),
                         [](const auto& info) {
                           return info.param == LinuxIcmp::SocketKind::Raw ? "Raw" : "Datagram";
                         });

// The plain reply on this host's own loopback, with whatever socket the host grants.
TEST(IcmpLoopback, AnEchoToThisComputer) {
  LinuxIcmp icmp;
  if (!icmp.Open()) GTEST_SKIP() << "this host grants this process no ICMP socket";
  vlmPing ping(icmp);
  std::string response;
  EXPECT_TRUE(ping.PING("127.0.0.1", 50, 30, response)) << response;
  EXPECT_EQ(response.rfind("Reply from 127.0.0.1: Bytes = 64 RTT = ", 0), 0u) << response;
  // The .invalid top-level domain is reserved never to resolve, so GetHostIP returns an empty
  // string.
  EXPECT_EQ(ping.GetHostIP("localhost"), "127.0.0.1");
  EXPECT_EQ(ping.GetHostIP("no-such-host.invalid"), "");
}

// A name server that never answers: the lookup is given up at its limit, long before the
// resolver's own waits (here 2 x 30 s) would end. In a child process with network and mount
// namespaces of its own, whose name server is a silent socket on its loopback.
TEST(LinuxIcmp, ALookupIsGivenUpAtItsLimit) {
  testing::TempFolder folder;
  const std::string conf = folder.Path() + "/resolv.conf";
  std::ofstream(conf) << "nameserver 127.0.0.1\noptions timeout:30 attempts:2\n";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The mounts are made private recursively so the bind mount over /etc/resolv.conf stays inside
    // this child's mount namespace; exit code 77 marks any setup step the host refuses.
    if (unshare(CLONE_NEWNS | CLONE_NEWNET) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0 ||
        std::system("ip link set lo up") != 0) {
      _exit(77);
    }
    const int silent = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (silent < 0 || bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      _exit(77);
    }
    // With a 500 ms limit, 20 s is far below the 60 s the resolver options would wait, so gaveUp
    // shows that the limit was applied.
    const LinuxIcmp icmp(LinuxIcmp::SocketKind::Any, std::chrono::milliseconds(500));
    const auto start = std::chrono::steady_clock::now();
    const bool found = icmp.Resolve("gibt-es-nicht.velmora.test").has_value();
    const bool gaveUp = std::chrono::steady_clock::now() - start < std::chrono::seconds(20);
    _exit(!found && gaveUp ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no network and mount namespace can be made here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(LinuxIcmp, ErrorMessagesMapToStatusNumbers) {
  // Type 0 is an echo reply and gives 0; unreachable codes 6 and 13 share the numbers of codes 0
  // and 1, and the echo test shows 11003 printed as Dest Host Not Reachable and 11013 as TTL Exprd
  // in Transit.
  struct {
    uint8_t type, code;
    uint32_t status;
  } cases[] = {
      {0, 0, 0},      {3, 0, 11002}, {3, 1, 11003},  {3, 2, 11004},  {3, 3, 11005},
      {3, 4, 11009},  {3, 6, 11002}, {3, 13, 11003}, {11, 0, 11013}, {11, 1, 11014},
      {12, 0, 11015}, {4, 0, 11016}, {5, 1, 11050},
  };
  for (const auto& example : cases) {
    EXPECT_EQ(LinuxIcmp::StatusOf(example.type, example.code), example.status)
        << int(example.type) << "/" << int(example.code);
  }
}

}  // namespace
}  // namespace velmora
