#include "base/Utf8Text.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Long ASCII runs are skipped a block at a time: the first other byte must be found wherever it
// stands, in a block, in its last word or in the tail.
TEST(Utf8Text, FindsTheEndOfAnAsciiRunAnywhere) {
  for (const size_t size : {0, 7, 8, 63, 64, 65, 200, 255, 256, 257, 1024}) {
    const std::string ascii(size, 'a');
    EXPECT_EQ(Utf8Text::AsciiEnd(ascii, 0), size);
    for (size_t start = 0; start < std::min<size_t>(size, 9); start += 4) {
      for (size_t other = start; other < size; ++other) {
        std::string text = ascii;
        text[other] = '\xC3';
        ASSERT_EQ(Utf8Text::AsciiEnd(text, start), other) << size << " " << start;
      }
    }
  }
  // Counting characters goes through the same scan.
  std::string text(130, 'x');
  text.replace(100, 1, "\xC3\xA4");
  EXPECT_EQ(Utf8Text::Length(text), 130u);
}

}  // namespace
}  // namespace velmora
