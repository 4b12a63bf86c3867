#include "base/GetWordX.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(GetWordX, SplitsOffTheFirstWord) {
  const struct {
    const char* text;
    const char* separator;
    const char* word;
    const char* cut;
  } cases[] = {
      {"/silent now", " ", "/silent", "now"},
      {"/svdata", " ", "/svdata", ""},
      {"", " ", "", ""},
      {" lead", " ", "", "lead"},
      {"a, b, c", ", ", "a", "b, c"},
      {"aXbxc", "x", "aXb", "c"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    std::string rest;
    EXPECT_EQ(GetWordX(text, c.separator, rest), c.word) << c.text;
    EXPECT_EQ(text, c.cut);
    EXPECT_EQ(rest, c.cut);
  }
}

TEST(GetWordX, NullRestIsLeftAlone) {
  std::string text = "one two";
  std::string rest = "<NULL>";
  EXPECT_EQ(GetWordX(text, " ", rest), "one");
  EXPECT_EQ(text, "two");
  EXPECT_EQ(rest, "<NULL>");
}

}  // namespace
}  // namespace velmora
