/*
 * Tests DateValue's conversion between text and serial day numbers, where 1899-12-30 is day 0 and
 * the fraction is the time of day. Serial reads ISO dates with an optional time and plain numbers,
 * and refuses everything else; Text shows the time only when the serial has a fraction.
 */
#include "db/DateValue.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(DateValueTest, SerialsAndIsoTextReadAsTheSameDate) {
  const struct {
    const char* text;
    // nullopt marks text that Serial must refuse. For example, "2026-12-03 12:00:00" reads as
    // 46359 plus half a day, giving 46359.5.
    std::optional<double> serial;
  } cases[] = {
      {"2026-12-03", 46359},
      {"2026-12-03 12:00:00", 46359.5},
      {"2026-12-03T18:00", 46359.75},
      {"2026-12-03 06:00:00.250", 46359.25},
      {"46359.5", 46359.5},
      {"-1", -1},
      {"1899-12-30", 0},
      {"2024-02-29", 45351},
      {"2026-02-29", std::nullopt},
      {"2026-13-01", std::nullopt},
      {"2026-12-03 24:00", std::nullopt},
      {"2026-12-03x", std::nullopt},
      {"03.12.2026", std::nullopt},
      {"failed", std::nullopt},
      {"", std::nullopt},
      {"1e9", std::nullopt},
  };
  for (const auto& test : cases) {
    const std::optional<double> serial = DateValue::Serial(test.text);
    // Presence is asserted first, so *test.serial is dereferenced only when both sides hold a
    // value.
    ASSERT_EQ(serial.has_value(), test.serial.has_value()) << test.text;
    if (serial) {
      EXPECT_NEAR(*serial, *test.serial, 1e-6) << test.text;
    }
  }
}

TEST(DateValueTest, TextShowsTheTimeOnlyWhenThereIsOne) {
  // A whole number prints as a date alone; 46359.5 adds the 12:00:00 time.
  EXPECT_EQ(DateValue::Text(46359), "2026-12-03");
  EXPECT_EQ(DateValue::Text(46359.5), "2026-12-03 12:00:00");
  EXPECT_EQ(DateValue::Text(0), "1899-12-30");
}

}  // namespace
}  // namespace velmora
