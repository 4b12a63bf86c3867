#include "base/vlmStrings.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/ErrorLogSandbox.h"

namespace velmora {
namespace {

TEST(FormatBytes, ScalesByTheFactorPastNineHundred) {
  const struct {
    int64_t bytes;
    const char* unit;
    int32_t factor;
    const char* expected;
  } cases[] = {
      {100000000, "Bit/s", 1000, "100.00 MBit/s"},
      {800, "Bit/s", 1000, "800 Bit/s"},
      {900, "B", 1000, "900 B"},
      {901, "B", 1000, "0.90 kB"},
      {0, "B", 1000, "0 B"},
      {-5000, "B", 1000, "-5000 B"},
      {1048576, "B", 1024, "1.00 MB"},
      {INT_MAX, "B", 1000, "2.15 GB"},
      {4294967295, "Bit/s", 1000, "4.29 GBit/s"},
      {1000000000, "Bit/s", 10, "10000.00 PBit/s"},
      {901, "B", 1, "901.00 PB"},
  };
  vlmStrings strings;
  for (const auto& c : cases) {
    EXPECT_EQ(strings.FormatBytes(c.bytes, c.unit, c.factor), c.expected) << c.bytes;
  }
}

TEST(FormatBytes, UsesTheRegionalDecimalSeparator) {
  vlmStrings strings(",");
  EXPECT_EQ(strings.FormatBytes(1500, "B", 1000), "1,50 kB");
}

TEST(FormatBytes, FactorZeroIsLoggedAndGivesEmptyText) {
  testing::ErrorLogSandbox sandbox;
  sandbox.SetAutoAdvance(0);
  vlmStrings strings;
  EXPECT_EQ(strings.FormatBytes(1000, "B", 0), "");
  const auto entries = sandbox.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_NE(entries[0].find("Error No.\t000B\r\nError Description\tDivision by zero\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace velmora
