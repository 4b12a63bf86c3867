#include "base/Utf8Text.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(Utf8Text, CountsCutsAndPadsCharacters) {
  const struct {
    std::string text;
    size_t length;
    size_t width;
    std::string fitted;
  } cases[] = {
      {"Größe", 5, 7, "Größe--"},
      {"Größe", 5, 3, "Grö"},
      {"ß€", 2, 1, "ß"},
      {"a😀b", 3, 2, "a😀"},
      {"Müller & Söhne", 14, 14, "Müller & Söhne"},
      {"", 0, 2, "--"},
      // A broken byte still counts as one character, and a cut never splits a whole one.
      {"a\xC3", 2, 1, "a"},
      {"\xFF\xFEx", 3, 2, "\xFF\xFE"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8Text::Length(c.text), c.length) << c.text;
    EXPECT_EQ(Utf8Text::Fit(c.text, c.width, '-'), c.fitted) << c.text;
  }
  EXPECT_EQ(Utf8Text::Left("Größe", 10), "Größe");
  EXPECT_EQ(Utf8Text::LeftBytes("Größe", 3), "Gr");
  EXPECT_EQ(Utf8Text::LeftBytes("Größe", 4), "Grö");
  EXPECT_EQ(Utf8Text::LeftBytes("a😀", 4), "a");
  EXPECT_EQ(Utf8Text::LeftBytes("abc", 10), "abc");
}

}  // namespace
}  // namespace velmora
