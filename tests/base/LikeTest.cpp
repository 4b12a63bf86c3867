#include "base/Like.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

TEST(LikeTest, MatchesAsThePlatformDoes) {
  const struct {
    const char* text;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"localhost", "loc*", true},
      {"local", "loc*", true},
      {"127.0.0.1", "loc*", false},
      {"", "*", true},
      {"", "", true},
      {"a", "", false},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"Local", "local", false},  // case counts
      {"a1b", "a#b", true},
      {"axb", "a#b", false},
      {"x.example", "*.example", true},
      {"example", "*.example", false},
      {"b", "[a-c]", true},
      {"d", "[a-c]", false},
      {"d", "[!a-c]", true},
      {"b", "[!a-c]", false},
      {"-", "[a-]", true},
      {"-", "[-a]", true},
      {"!", "[a!]", true},
      {"ab", "a[]b", true},  // an empty list is no character
      {"a[b", "a[b", true},  // an unclosed list is itself
      {"a[", "a[", true},
      {"a]", "a]", true},
      {"*", "[*]", true},
      {"x", "[*]", false},
      {"ü", "?", true},  // one character of two bytes
      {"über", "?ber", true},
      {"ü", "[ä-ü]", true},
      {"\xFF", "?", true},  // a byte that begins no character is one
      {"<local>", "<local>", true},
      {"aaa", "a*a*a", true},
      {"aa", "a*a*a", false},
      {"Status 12345678", "*\\*.* | ########", false},
      {"C:\\x.y | 12345678", "*\\*.* | ########", true},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(Like(test.text, test.pattern), test.matches)
        << "\"" << test.text << "\" Like \"" << test.pattern << "\"";
  }
}

// Many runs against a long text that fails at its end take time in proportion, not
// exponentially.
TEST(LikeTest, ManyRunsStayLinear) {
  const std::string text(5000, 'a');
  std::string pattern;
  for (int i = 0; i < 40; ++i) pattern += "*a";
  pattern += "b";
  EXPECT_FALSE(Like(text, pattern));
  EXPECT_TRUE(Like(text + "b", pattern));
}

}  // namespace
}  // namespace velmora
