#include "base/vlmCommandLine.h"

#include <gtest/gtest.h>

#include "base/ProcessCommandLine.h"
#include "support/ErrorLogSandbox.h"

namespace velmora {
namespace {

using testing::ErrorLogSandbox;

struct Parsed {
  std::vector<std::pair<std::string, std::string>> parameters;
  std::vector<std::pair<std::string, bool>> switches;
  bool operator==(const Parsed&) const = default;
};

void PrintTo(const Parsed& parsed, std::ostream* out) {
  *out << "parameters {";
  for (const auto& [name, value] : parsed.parameters) *out << " [" << name << "|" << value << "]";
  *out << " } switches {";
  for (const auto& [name, value] : parsed.switches) *out << " [" << name << "|" << value << "]";
  *out << " }";
}

Parsed Parse(vlmCommandLine& line, const std::string& text) {
  line.INIT(text);
  Parsed parsed;
  for (int32_t i = 0; i <= line.ParameterMax(); ++i) {
    parsed.parameters.emplace_back(line.Parameter(i), line.ValueByIndex(i));
  }
  for (int32_t i = 0; i <= line.SwitchMax(); ++i) {
    parsed.switches.emplace_back(line.Switch(i), line.SwitchByName(line.Switch(i), 0));
  }
  return parsed;
}

class CommandLineTest : public ::testing::Test {
 protected:
  ErrorLogSandbox sandbox_;
  vlmCommandLine line_;
};

TEST_F(CommandLineTest, SplitsCommandStrings) {
  const struct {
    const char* text;
    Parsed expected;
  } cases[] = {
      {R"(RegRead "SOFTWARE\Velmora\TAV" "SetupFinished" "HKEY_CURRENT_USER")",
       {{{"RegRead", "RegRead"},
         {"SOFTWARE\\Velmora\\TAV", "SOFTWARE\\Velmora\\TAV"},
         {"SetupFinished", "SetupFinished"},
         {"HKEY_CURRENT_USER", "HKEY_CURRENT_USER"}},
        {}}},
      {R"(HTTP /"http://example.test/a b=c" /"code = 200")",
       {{{"HTTP", "HTTP"}, {"http://example.test/a b=c", ""}, {"code = 200", ""}}, {}}},
      {"a    b", {{{"a", "a"}, {"b", "b"}}, {}}},
      {"a==b", {{{"a", "a"}, {"", ""}, {"b", "b"}}, {}}},
      {"a=b", {{{"a", "a"}, {"b", "b"}}, {}}},
      {" a", {{{"", ""}, {"a", "a"}}, {}}},
      {"=a", {{{"", ""}, {"a", "a"}}, {}}},
      {"a   ", {{{"a", "a"}}, {}}},
      {"/name value", {{{"name", "value"}}, {}}},
      {"/name=value", {{{"name", "value"}}, {}}},
      {"/name one two", {{{"name", "two"}}, {}}},
      {"/name one -s", {{{"name", "one"}}, {{"s", true}}}},
      {R"(x "-5")", {{{"x", "x"}}, {{"5", true}}}},
      {"-5", {{}, {{"5", true}}}},
      {R"(say "he said ""hi""")", {{{"say", "say"}, {"he said \"hi\"", "he said \"hi\""}}, {}}},
      {R"(ab""cd)", {{{"abcd", "abcd"}}, {}}},
      {R"(a"b c"d e)", {{{"ab cd", "ab cd"}, {"e", "e"}}, {}}},
      {R"("open to the end)", {{{"open to the end", "open to the end"}}, {}}},
      {R"("/quoted" v)", {{{"quoted", "v"}}, {}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(line_, c.text), c.expected) << c.text;
}

TEST_F(CommandLineTest, SwitchValuesAreBooleans) {
  const struct {
    const char* text;
    bool value;
  } cases[] = {
      {"-s 0", false},   {"-s 1", true},    {"-s 2.5", true}, {"-s FALSE", false},
      {"-s True", true}, {"-s 0.0", false}, {"-s=0", false},  {"-s \" 0 \"", false},
  };
  for (const auto& c : cases) {
    line_.INIT(c.text);
    EXPECT_EQ(line_.SwitchByName("s", 0), c.value) << c.text;
  }
  EXPECT_TRUE(sandbox_.Entries().empty());
}

TEST_F(CommandLineTest, SwitchValueThatIsNoBooleanIsLoggedAndStaysTrue) {
  line_.INIT("-s maybe");
  EXPECT_TRUE(line_.SwitchByName("s", 0));
  const auto entries = sandbox_.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_NE(entries[0].find("Error No.\t000D\r\n"), std::string::npos);
  EXPECT_NE(entries[0].find("Components\tvlmCommandLine\r\n"), std::string::npos);
}

TEST_F(CommandLineTest, IndexesOutsideTheListsGiveEmptyResults) {
  line_.INIT("a /b -c");
  EXPECT_EQ(line_.ParameterMax(), 1);
  EXPECT_EQ(line_.SwitchMax(), 0);
  EXPECT_EQ(line_.Parameter(2), "");
  EXPECT_EQ(line_.ValueByIndex(2), "");
  EXPECT_EQ(line_.Switch(1), "");
  EXPECT_TRUE(sandbox_.Entries().empty());

  EXPECT_EQ(line_.Parameter(-1), "");
  EXPECT_EQ(line_.ValueByIndex(-1), "");
  EXPECT_EQ(line_.Switch(-1), "");
  const auto entries = sandbox_.Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_NE(entries[0].find("Error No.\t0009\r\nError Description\tSubscript out of range\r\n"),
            std::string::npos);
  EXPECT_NE(entries[0].find("Procedure\tParameter\r\n"), std::string::npos);
}

TEST_F(CommandLineTest, LookupByName) {
  line_.INIT("/Key one /key two -Flag");
  EXPECT_EQ(line_.ValueByName("key", 0), "two");
  EXPECT_EQ(line_.ValueByName("key", 1), "one");
  EXPECT_EQ(line_.ValueByName("KEY"), "one");
  EXPECT_EQ(line_.ValueByName("missing", 1), "");
  EXPECT_FALSE(line_.SwitchByName("flag", 0));
  EXPECT_TRUE(line_.SwitchByName("flag", 1));
  EXPECT_FALSE(line_.SwitchByName("missing", 1));
}

TEST_F(CommandLineTest, MarkerCharactersCanBeChanged) {
  line_.SetCharForParameter("-");
  line_.SetCharForSwitch("+");
  EXPECT_EQ(Parse(line_, "-p v +s"), (Parsed{{{"p", "v"}}, {{"s", true}}}));
  line_.SetCharForParameter("ü");
  EXPECT_EQ(Parse(line_, "üname value"), (Parsed{{{"name", "value"}}, {}}));
}

TEST_F(CommandLineTest, ParsingReplacesEarlierLists) {
  line_.INIT("a b -c");
  line_.INIT("d");
  EXPECT_EQ(line_.ParameterMax(), 0);
  EXPECT_EQ(line_.SwitchMax(), -1);
}

TEST_F(CommandLineTest, EmptyTextParsesTheProcessCommandLine) {
  vlmCommandLine fromProcess;
  fromProcess.INIT(ProcessCommandLine());
  line_.INIT("x y z w v u");
  line_.INIT("");
  EXPECT_NE(line_.Parameter(0), "x");
  EXPECT_EQ(line_.ParameterMax(), fromProcess.ParameterMax());
  EXPECT_EQ(line_.SwitchMax(), fromProcess.SwitchMax());
  for (int32_t i = 0; i <= fromProcess.ParameterMax(); ++i) {
    EXPECT_EQ(line_.Parameter(i), fromProcess.Parameter(i));
  }
}

}  // namespace
}  // namespace velmora
