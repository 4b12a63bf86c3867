/*
 * Checks ConnectedState's online decision, first as a pure function over an interface list and the
 * kernel's IPv4 and IPv6 route table texts, then end to end in a fresh network namespace. The
 * table test passes each case's strings straight to Connected, so the real host's state plays no
 * part.
 */
#include "net/ConnectedState.h"
#include "support/RealHost.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora {
namespace {

const char* kV4Title = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\n";
const std::string kV4Default = std::string(kV4Title) +
                               "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\n"
                               "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\n";
const std::string kV4NoDefault =
    std::string(kV4Title) + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\n";
const std::string kV6Default =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     wlan0\n";
const std::string kV6LoopbackUnreachable =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";

TEST(ConnectedState, NeedsADefaultRouteThroughAnUpInterfaceWithAnAddress) {
  using I = ConnectedState::Interface;
  const I lo{"lo", true, true, true};
  const I eth0{"eth0", true, false, true};
  const I wlan0{"wlan0", true, false, true};
  // Case 2 differs from case 0 only in eth0's second field and case 3 only in its fourth, and
  // either change alone loses the connection that the same default route gave in case 0.
  const struct {
    std::vector<I> interfaces;
    std::string v4;
    std::string v6;
    bool connected;
  } cases[] = {
      {{lo, eth0}, kV4Default, "", true},
      {{lo, eth0}, kV4NoDefault, "", false},
      {{lo, {"eth0", false, false, true}}, kV4Default, "", false},
      {{lo, {"eth0", true, false, false}}, kV4Default, "", false},
      {{lo, eth0, wlan0}, kV4NoDefault, kV6Default, true},
      {{lo, eth0}, kV4NoDefault, kV6Default, false},
      {{lo}, kV4NoDefault, kV6LoopbackUnreachable, false},
      {{}, "", "", false},
  };
  // Case 4 is online only because wlan0, the interface named by the IPv6 default route, is in the
  // list; case 5 leaves it out and goes offline, and case 6's IPv6 default through lo does not
  // count.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(ConnectedState::Connected(c.interfaces, c.v4, c.v6), c.connected) << "case " << i;
  }
}

// A network namespace of its own holds only a loopback interface.
TEST(ConnectedState, AnIsolatedNetworkIsOffline) {
  // The work runs in a child so that unshare changes only the child's namespace; exit code 2 means
  // the namespace was refused, 1 means online and 0 means offline, and _exit skips the test
  // framework's cleanup in the forked copy.
  const pid_t child = fork();
  if (child == 0) {
    if (unshare(CLONE_NEWNET) != 0) _exit(2);
    _exit(ConnectedState::Of(*testing::RealHost::Network()) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no right to make a network namespace";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace velmora
