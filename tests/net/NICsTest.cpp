/*
 * Tests clsNIC's report texts for one adapter row and clsNICs' list over a HostAdapters source,
 * with FixedAdapters handing in a fixed table or none.
 */
#include <gtest/gtest.h>

#include "net/clsNICs.h"

namespace velmora {
namespace {

using namespace std::string_literals;

class FixedAdapters : public HostAdapters {
 public:
  std::optional<std::vector<AdapterRow>> rows;
  std::optional<std::vector<AdapterRow>> Table() const override { return rows; }
};

TEST(clsNIC, RowsAsReportTexts) {
  AdapterRow row;
  row.description = "wlan0 (Funk\rKarte)\0rest"s;
  row.type = 71;
  row.mtu = 1500;
  row.speedBitPerSec = 0xFFFFFFFFu;
  row.physicalAddress = "\x00\x1a\x2b\x3c\x4d\x5e"s;
  row.adminStatus = 1;
  row.operStatus = 5;
  clsNIC nic;
  nic.INIT(row);
  // The description ends at the first carriage return, so the NUL and everything after it never
  // count.
  EXPECT_EQ(nic.Description(), "wlan0 (Funk");
  // A type without a name shows only its number and a space; the MAC is upper-case hex, with a
  // space after each byte.
  EXPECT_EQ(nic.IPInterfaceType(), "71 ");
  EXPECT_EQ(nic.MTU(), 1500);
  EXPECT_EQ(nic.SpeedBitPerSec(), 4294967295u);
  EXPECT_EQ(nic.MACAddress(), "00 1A 2B 3C 4D 5E ");
  EXPECT_EQ(nic.StatusAdmin(), "Enabled");
  EXPECT_EQ(nic.StatusOperation(), "Operational");

  struct {
    uint32_t type, admin, oper;
    std::string typeText, adminText, operText;
  } cases[] = {
      {6, 2, 0, "6 Ethernet", "Disabled", "Non-operational"},
      {24, 3, 3, "24 Loopback", "Testing", "Connecting"},
      {23, 0, 6, "23 Point-to-Point", "", ""},
      {28, 1, 2, "28 Slip", "Enabled", "Disconnected"},
      {1, 1, 4, "1 Other", "Enabled", "Connected"},
  };
  // Reusing nic shows that a second INIT replaces every text; admin 0 and oper 6 are outside the
  // known values and give empty texts.
  for (const auto& example : cases) {
    row.type = example.type;
    row.adminStatus = example.admin;
    row.operStatus = example.oper;
    nic.INIT(row);
    EXPECT_EQ(nic.IPInterfaceType(), example.typeText);
    EXPECT_EQ(nic.StatusAdmin(), example.adminText);
    EXPECT_EQ(nic.StatusOperation(), example.operText);
  }
}

TEST(clsNICs, AnUnreadableTableGivesAnEmptyList) {
  FixedAdapters adapters;
  // Without rows the list is empty; Item counts from 1, so Item(2) is the second row and Item(3)
  // throws.
  EXPECT_EQ(clsNICs(adapters).Count(), 0);
  adapters.rows = std::vector<AdapterRow>(2);
  adapters.rows->at(1).mtu = 9000;
  clsNICs nics(adapters);
  ASSERT_EQ(nics.Count(), 2);
  EXPECT_EQ(nics.Item(2).MTU(), 9000);
  EXPECT_THROW(nics.Item(3), std::exception);
}

}  // namespace
}  // namespace velmora
