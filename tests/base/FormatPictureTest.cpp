#include "base/FormatPicture.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(FormatPicture, Numbers) {
  const struct {
    Variant value;
    const char* picture;
    const char* separator;
    std::string expected;
  } cases[] = {
      {0, "0", ".", "0"},
      {7, "00", ".", "07"},
      {123, "00", ".", "123"},
      {2.5, "0", ".", "3"},
      {-2.5, "0", ".", "-3"},
      {0.125, "0.00", ".", "0.13"},
      {2.675, "0.00", ".", "2.68"},
      {1.005, "0.00", ",", "1,01"},
      {9.999, "0.00", ".", "10.00"},
      {99.96, "0.0", ".", "100.0"},
      {1.5, "0.000", ",", "1,500"},
      {-0.001, "0.00", ".", "0.00"},
      {1234567.891, "0.00", ".", "1234567.89"},
      {1.25, "0.0 sek.", ",", "1,3 sek."},
      {12, "0 ms", ".", "12 ms"},
      {0.5, "#.00", ".", ".50"},
      {1.5, "0.##", ".", "1.5"},
      {true, "0", ".", "-1"},
      {"42.5", "0.00", ".", "42.50"},
      {"n/a", "0.00", ".", "n/a"},
      {Variant(), "0.00", ".", ""},
      {1e300, "0", ".", "1" + std::string(300, '0')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatPicture(c.value, c.picture, c.separator), c.expected)
        << c.value.ToText() << " with " << c.picture;
  }
}

TEST(FormatPicture, DatesAndTimes) {
  const DateTime date{2024, 1, 31, 9, 5, 7};
  const struct {
    const char* picture;
    const char* expected;
  } cases[] = {
      {"yyyy-mm-dd hh:nn:ss", "2024-01-31 09:05:07"},
      {"YYYYMMDD HHNNSS", "20240131 090507"},
      {"yyyy-mm-dd hh-nn-ss", "2024-01-31 09-05-07"},
      {"d.m.yy h:n:s", "31.1.24 9:5:7"},
      {"y", "31"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatPicture(date, c.picture, "."), c.expected);
}

TEST(FormatPicture, NumbersWithDatePicturesAreDateSerials) {
  EXPECT_EQ(FormatPicture(45322.5, "yyyy-mm-dd hh:nn", "."), "2024-01-31 12:00");
  EXPECT_EQ(FormatPicture(0, "yyyy-mm-dd", "."), "1899-12-30");
  EXPECT_EQ(FormatPicture(-1.25, "yyyy-mm-dd hh", "."), "1899-12-29 06");
  EXPECT_DOUBLE_EQ((DateTime{1899, 12, 29, 6, 0, 0}.ToSerial()), -1.25);
  EXPECT_EQ(FormatPicture(1e12, "yyyy", "."), "1000000000000");
  EXPECT_EQ(FormatPicture(1e20, "yyyy", "."), "1E+20");
  EXPECT_DOUBLE_EQ(DateTime::FromSerial(45322.75).ToSerial(), 45322.75);
}

}  // namespace
}  // namespace velmora
