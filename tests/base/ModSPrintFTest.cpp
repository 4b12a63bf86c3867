#include "base/modSPrintF.h"

#include <gtest/gtest.h>

#include "support/ErrorLogSandbox.h"

namespace velmora {
namespace {

using modSPrintF::mmSPrintF;
using testing::ErrorLogSandbox;

class SPrintFTest : public ::testing::Test {
 protected:
  ErrorLogSandbox sandbox_;
};

TEST_F(SPrintFTest, FillsTemplates) {
  const struct {
    const char* format;
    std::vector<Variant> values;
    const char* expected;
  } cases[] = {
      {"gen-object not creatable ([*])", {429}, "gen-object not creatable (429)"},
      {"ERROR #[*] while resolving Link: [*]",
       {3, "C:\\x.lnk"},
       "ERROR #3 while resolving Link: C:\\x.lnk"},
      {"filever \"[*]\" nopath", {"sv.exe"}, "filever \"sv.exe\" nopath"},
      {"Free Space on [*]", {"C:\\"}, "Free Space on C:\\"},
      {"no placeholders", {}, "no placeholders"},
      {"a\\tb\\rc\\nd", {}, "a\tb\rc\r\nd"},
      {"a\\\\nb", {}, "a\\nb"},
      {"\\[x]", {}, "[x]"},
      {"[(][*]", {5}, "[5"},
      {"[\\][*]", {5}, "\\5"},
      {"[2:]", {1, 2}, ""},
      {"[2:*]", {1, 2}, "2"},
      {"[2]", {1, 2}, ""},
      {"[9:*]", {1, 2}, "2"},
      {"[2:*][*][*]", {"a", "b"}, "bab"},
      {"[][*]", {"a", "b"}, "b"},
      {"[*] [*]", {"[*]", "x"}, "[*] x"},
      {"[1:0.00]", {3.14159}, "3.14"},
      {"[0]", {2.5}, "3"},
      {"[*] [0.0 sek.]", {"t", 1.25}, "t 1.3 sek."},
      {"[yyyy-mm-dd hh:nn:ss]", {DateTime{2024, 1, 31, 9, 5, 7}}, "2024-01-31 09:05:07"},
      {"[*]|[*]|[*]", {true, 1.5, std::string()}, "True|1.5|"},
  };
  for (const auto& c : cases) EXPECT_EQ(mmSPrintF(c.format, c.values), c.expected) << c.format;
  EXPECT_TRUE(sandbox_.Entries().empty());
}

TEST_F(SPrintFTest, VariadicValues) {
  EXPECT_EQ(mmSPrintF("[*]-[*]-[*]", 1, "two", 3.5), "1-two-3.5");
}

TEST_F(SPrintFTest, PicturesUseTheGivenDecimalSeparator) {
  const std::vector<Variant> values = {1.5, 2.25};
  EXPECT_EQ(mmSPrintF("[0.00] [*]", values, ","), "1,50 2,25");
}

TEST_F(SPrintFTest, FailuresAreLoggedWithTheirResult) {
  const struct {
    const char* format;
    std::vector<Variant> values;
    const char* expected;
    const char* logged;
  } cases[] = {
      {"ab[*",
       {1},
       "",
       "Error No.\t0001\r\n"
       "Error Description\tMissing ']' after '[' at position 3!\r\n"
       "Error Source\tprintf\r\n"
       "Components\tmodSPrintF\r\n"
       "Procedure\tmmSPrintF\r\n"},
      {"[*] [*]",
       {1},
       "",
       "Error No.\t0002\r\n"
       "Error Description\tMissing value in printf-call for format string '[*]'!\r\n"
       "Error Source\tprintf\r\n"},
      {"[1:*]",
       {},
       "",
       "Error Description\tMissing value in printf-call for format string '[*]'!\r\n"},
      // A refused placeholder stays as text and takes its value like any other.
      {"[=1+1][*]",
       {"a", "b"},
       "=1+1b",
       "Error No.\t0003\r\n"
       "Error Description\tNo script code allowed in placeholder string. Use the msprintf "
       "COM-component instead.\r\n"
       "Error Source\tmsprintf\r\n"},
      // Positions count characters as the platform does: one for ü, two for 😀.
      {"Grüße [x", {}, "", "Error Description\tMissing ']' after '[' at position 7!\r\n"},
      {"😀[", {}, "", "Error Description\tMissing ']' after '[' at position 3!\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mmSPrintF(c.format, c.values), c.expected) << c.format;
    const auto entries = sandbox_.Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_NE(entries.back().find(c.logged), std::string::npos) << entries.back();
  }
  EXPECT_EQ(sandbox_.Entries().size(), std::size(cases));
}

TEST_F(SPrintFTest, SecondFailureWithin100MsGivesEmptyText) {
  sandbox_.SetAutoAdvance(0);
  EXPECT_EQ(mmSPrintF("[=]", {1}), "=");
  EXPECT_EQ(mmSPrintF("[=]", {1}), "");
  sandbox_.Advance(100);
  EXPECT_EQ(mmSPrintF("[=]", {1}), "=");
  EXPECT_EQ(sandbox_.Entries().size(), 2u);
}

}  // namespace
}  // namespace velmora
