#include "base/ProcessCommandLine.h"

#include <gtest/gtest.h>

#include "base/vlmCommandLine.h"
#include "support/ErrorLogSandbox.h"

namespace velmora {
namespace {

TEST(ProcessCommandLine, JoinedArgumentsSplitBackIntoTheSameWords) {
  testing::ErrorLogSandbox sandbox;
  const std::vector<std::string> arguments = {"/silent",    "two words", "a=b",
                                              "say \"hi\"", "",          "Grüße"};
  EXPECT_EQ(JoinArguments(arguments), R"(/silent "two words" "a=b" "say ""hi""" "" Grüße)");

  vlmCommandLine line;
  line.INIT(JoinArguments(arguments));
  ASSERT_EQ(line.ParameterMax(), 0);
  EXPECT_EQ(line.Parameter(0), "silent");
  // Every later plain word became the value of /silent in turn; the last one stays.
  EXPECT_EQ(line.ValueByIndex(0), "Grüße");

  line.SetCharForParameter("#");
  line.INIT(JoinArguments(arguments));
  ASSERT_EQ(line.ParameterMax(), 5);
  for (int32_t i = 0; i <= line.ParameterMax(); ++i) EXPECT_EQ(line.Parameter(i), arguments[i]);
}

}  // namespace
}  // namespace velmora
