/*
 * Checks how LinuxHostAdapters reads the kernel's interface table and turns kernel states and link
 * types into report numbers, and how clsNIC shows the resulting rows. The pure mappings are called
 * directly. The table is read inside a throwaway network namespace built with ip, so the expected
 * rows list only interfaces the test made.
 */
#include "platform/linux/LinuxHostAdapters.h"

#include <gtest/gtest.h>

#include "net/clsNICs.h"
#include "support/TestNamespaces.h"

namespace velmora {
namespace {

// Each row of the namespace's table as its report texts and speed.
std::vector<std::string> Rows(const testing::TestNamespaces& net) {
  std::vector<AdapterRow> rows;
  // An unreadable table leaves rows empty through value_or, so the caller gets no lines instead of
  // an exception.
  net.RunIn("a", [&] { rows = LinuxHostAdapters().Table().value_or(rows); });
  std::vector<std::string> texts;
  for (const auto& row : rows) {
    clsNIC nic;
    nic.INIT(row);
    texts.push_back(nic.Description() + "|" + nic.IPInterfaceType() + "|" +
                    std::to_string(nic.MTU()) + "|" + nic.MACAddress() + "|" + nic.StatusAdmin() +
                    "|" + nic.StatusOperation() + "|" + std::to_string(nic.SpeedBitPerSec()));
  }
  return texts;
}

TEST(LinuxHostAdapters, KernelStatesAndTypes) {
  // IF_OPER_*: 0 unknown, 1 not present, 2 down, 3 lower layer down, 4 testing, 5 dormant, 6 up.
  struct {
    uint8_t state;
    bool up, carrier;
    uint32_t status;
  } states[] = {{6, true, true, 5},  {5, true, false, 3},  {2, false, false, 2},
                {3, true, false, 2}, {1, false, false, 0}, {4, true, true, 0},
                {0, true, true, 5},  {0, true, false, 2},  {0, false, true, 2}};
  // Seen through clsNIC's texts, status 5 shows as Operational, 3 as Connecting, 2 as Disconnected
  // and 0 as Non-operational; for state 0 the carrier decides, but only while the interface is up.
  for (const auto& example : states) {
    EXPECT_EQ(LinuxHostAdapters::OperStatus(example.state, example.up, example.carrier),
              example.status)
        << int(example.state) << example.up << example.carrier;
  }
  // ARPHRD_*: 1 Ethernet, 772 loopback, 512 PPP, 256 SLIP, 801 802.11, 778 GRE.
  EXPECT_EQ(LinuxHostAdapters::TypeOf(1, false), 6u);
  // With the second argument true, the Ethernet link type gives 71, the same number that 801
  // gives.
  EXPECT_EQ(LinuxHostAdapters::TypeOf(1, true), 71u);
  EXPECT_EQ(LinuxHostAdapters::TypeOf(772, false), 24u);
  EXPECT_EQ(LinuxHostAdapters::TypeOf(512, false), 23u);
  EXPECT_EQ(LinuxHostAdapters::TypeOf(256, false), 28u);
  EXPECT_EQ(LinuxHostAdapters::TypeOf(801, false), 71u);
  EXPECT_EQ(LinuxHostAdapters::TypeOf(778, false), 1u);
}

// The table of a namespace the test fills: its own loopback and a veth pair with one end up
// and one down, one of them with an alias.
TEST(LinuxHostAdapters, ReadsTheInterfacesOfItsNamespace) {
  std::string why;
  if (!testing::TestNamespaces::Available(why)) GTEST_SKIP() << why;
  testing::TestNamespaces net;
  ASSERT_TRUE(net.Add("a"));
  ASSERT_TRUE(
      net.Ip("a",
             "link add vt0 mtu 1400 address 02:00:5e:10:00:01 type veth peer name vt1 address "
             "02:00:5e:10:00:02"));
  ASSERT_TRUE(net.Ip("a", "link set vt0 alias Testkarte"));
  ASSERT_TRUE(net.Ip("a", "link set vt0 up"));
  // While vt1 is down, vt0 is up but Disconnected; vt0's alias takes the place of the kind in its
  // description, vt1 keeps its kind, and the MTU given at creation applies only to vt0.
  EXPECT_EQ(Rows(net), (std::vector<std::string>{
                           "lo|24 Loopback|65536|00 00 00 00 00 00 |Disabled|Disconnected|0",
                           "vt1 (veth)|6 Ethernet|1500|02 00 5E 10 00 02 |Disabled|Disconnected|"
                           "4294967295",
                           "vt0 (Testkarte)|6 Ethernet|1400|02 00 5E 10 00 01 |Enabled|"
                           "Disconnected|4294967295"}));
  ASSERT_TRUE(net.Ip("a", "link set vt1 up"));
  ASSERT_TRUE(net.Ip("a", "link set lo up"));
  const auto rows = Rows(net);
  ASSERT_EQ(rows.size(), 3u);
  // Only lo and vt0 are checked here; the order is the same as in the first read, with lo first
  // and vt0 last.
  EXPECT_TRUE(rows[0].ends_with("|Enabled|Operational|0")) << rows[0];
  EXPECT_TRUE(rows[2].ends_with("|Enabled|Operational|4294967295")) << rows[2];
}

// A dummy interface reports its state as unknown: its carrier decides.
TEST(LinuxHostAdapters, ADummyInterfaceIsOperationalWhenUp) {
  std::string why;
  if (!testing::TestNamespaces::Available(why)) GTEST_SKIP() << why;
  testing::TestNamespaces net;
  ASSERT_TRUE(net.Add("a"));
  if (!net.Ip("a", "link add dm0 address 02:00:5e:10:00:03 type dummy")) {
    GTEST_SKIP() << "this kernel has no dummy interfaces";
  }
  // Row 0 is the namespace's loopback, so the dummy is at index 1; at() throws if it is missing.
  EXPECT_EQ(Rows(net).at(1),
            "dm0 (dummy)|6 Ethernet|1500|02 00 5E 10 00 03 |Disabled|Disconnected|0");
  ASSERT_TRUE(net.Ip("a", "link set dm0 up"));
  EXPECT_EQ(Rows(net).at(1),
            "dm0 (dummy)|6 Ethernet|1500|02 00 5E 10 00 03 |Enabled|Operational|0");
}

}  // namespace
}  // namespace velmora
