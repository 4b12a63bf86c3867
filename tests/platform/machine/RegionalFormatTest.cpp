/*
 * Checks that RegionalFormat::ReadDate reads text by the short-date picture in RegionalSettings.
 * It accepts the machine's own order and separators, short years, optional times with or without
 * AM/PM, and surrounding blanks, and gives an empty optional for anything else.
 */
#include "platform/machine/RegionalFormat.h"

#include <gtest/gtest.h>

#include <optional>

namespace velmora {
namespace {

// Builds default settings with only the short-date picture changed, so each case tests just the
// picture's effect on reading.
RegionalSettings Settings(const std::string& shortDate) {
  RegionalSettings settings;
  settings.shortDate = shortDate;
  return settings;
}

// A date as the machine writes it reads back; a text in another order or with other separators,
// or a day that does not exist, is no date.
TEST(RegionalFormat, ReadsDatesAsTheMachineWritesThem) {
  // Each case pairs a picture and a text with the expected moment, and std::nullopt means the text
  // must be refused. Two-digit years fall in a window: 99 and 30 land in the 1900s, 29 in the
  // 2000s. 12:00:00 AM reads as hour 0, while 12:30 PM stays hour 12.
  const struct {
    const char* picture;
    const char* text;
    std::optional<DateTime> moment;
  } cases[] = {
      {"dd.MM.yyyy", "01.02.2003", DateTime{2003, 2, 1}},
      {"dd.MM.yyyy", "1.2.03", DateTime{2003, 2, 1}},
      {"dd.MM.yyyy", "01.02.2003 14:05:09", DateTime{2003, 2, 1, 14, 5, 9}},
      {"dd.MM.yyyy", "01.02.2003 14:05", DateTime{2003, 2, 1, 14, 5, 0}},
      {"M/d/yyyy", "2/1/2003 2:05:09 PM", DateTime{2003, 2, 1, 14, 5, 9}},
      {"M/d/yyyy", "2/1/2003 12:00:00 AM", DateTime{2003, 2, 1, 0, 0, 0}},
      {"M/d/yyyy", "2/1/99", DateTime{1999, 2, 1}},
      {"M/d/yyyy", "2/1/29", DateTime{2029, 2, 1}},
      {"M/d/yyyy", "2/1/30", DateTime{1930, 2, 1}},
      {"M/d/yyyy", "2/1/2003 12:30 PM", DateTime{2003, 2, 1, 12, 30, 0}},
      {"dd'.'MM'.'yyyy", "01.02.2003", DateTime{2003, 2, 1}},
      {"dd.MM.yyyy", " 01.02.2003 ", DateTime{2003, 2, 1}},
      {"dd.MM.yyyy", "-01.02.2003", std::nullopt},
      {"dd.MM.yyyy", "01.02.2003.14.05", std::nullopt},
      {"dd.MM.yyyy", "01.02.2003 14:05x", std::nullopt},
      {"M/d/yyyy", "2/1/2003 PM", std::nullopt},
      {"yyyy-MM-dd", "2003-02-01", DateTime{2003, 2, 1}},
      {"dd.MM.yyyy", "02/01/2003", std::nullopt},
      {"dd.MM.yyyy", "31.02.2003", std::nullopt},
      {"dd.MM.yyyy", "01.13.2003", std::nullopt},
      {"dd.MM.yyyy", "01.02.2003 25:00:00", std::nullopt},
      {"dd.MM.yyyy", "01.02", std::nullopt},
      {"dd.MM.yyyy", "gestern", std::nullopt},
      {"dd.MM.yyyy", "01.02.20031", std::nullopt},
      {"dd.MM.yyyy", "", std::nullopt},
  };
  // A fresh RegionalFormat per case keeps the cases independent; the streamed picture and text
  // name a failing case.
  for (const auto& c : cases) {
    EXPECT_EQ(RegionalFormat(Settings(c.picture)).ReadDate(c.text), c.moment)
        << c.picture << " " << c.text;
  }
}

}  // namespace
}  // namespace velmora
