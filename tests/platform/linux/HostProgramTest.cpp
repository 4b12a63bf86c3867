#include "platform/linux/HostProgram.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <thread>

#include "support/TempFolder.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

TEST(HostProgram, PassesInputAndOutputAtOnce) {
  // Far more than a pipe holds in either direction: one side waiting for the other would hang.
  const std::string input(4 << 20, 'x');
  const auto result = HostProgram::Run({HostProgram::Find("cat")}, input);
  EXPECT_TRUE(result.started);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output.size(), input.size());
}

TEST(HostProgram, EndingsAndFailures) {
  const std::string sh = HostProgram::Find("sh");
  ASSERT_FALSE(sh.empty());
  const struct {
    std::vector<std::string> arguments;
    std::string input;
    bool started;
    bool timedOut;
    int exitCode;
    std::string output;
  } cases[] = {
      {{sh, "-c", "echo out; echo err >&2; exit 3"}, "", true, false, 3, "out\n"},
      // Stops reading early: its output still arrives and this process lives on.
      {{sh, "-c", "head -c 4"}, std::string(1 << 20, 'y'), true, false, 0, "yyyy"},
      {{sh, "-c", "sleep 30"}, "", true, true, -1, ""},
      // Closes its output and runs on: the limit still holds.
      {{sh, "-c", "echo early; exec >&-; sleep 30"}, "", true, true, -1, "early\n"},
      {{"/nonexistent/program"}, "", false, false, -1, ""},
      {{}, "", false, false, -1, ""},
  };
  for (const auto& c : cases) {
    const auto result = HostProgram::Run(c.arguments, c.input, 300ms);
    const std::string label = c.arguments.empty() ? "" : c.arguments.back();
    EXPECT_EQ(result.started, c.started) << label;
    EXPECT_EQ(result.timedOut, c.timedOut) << label;
    EXPECT_EQ(result.exitCode, c.exitCode) << label;
    EXPECT_EQ(result.output, c.output) << label;
  }
}

TEST(HostProgram, OutputIsBounded) {
  const auto result =
      HostProgram::Run({HostProgram::Find("head"), "-c",
                        std::to_string(HostProgram::kMaxOutputBytes + 4096), "/dev/zero"},
                       "");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output.size(), HostProgram::kMaxOutputBytes);
}

TEST(HostProgram, FindsProgramsOnThePath) {
  EXPECT_TRUE(HostProgram::IsExecutable(HostProgram::Find("sh")));
  EXPECT_EQ(HostProgram::Find("no-such-program-velmora"), "");
  EXPECT_EQ(HostProgram::Find("../sh"), "");
}

// A detached program runs on in a session of its own; one that cannot start says why.
TEST(HostProgram, StartsDetached) {
  testing::TempFolder folder;
  const std::string marker = folder.Path() + "/started";
  ASSERT_EQ(HostProgram::StartDetached(
                {"/bin/sh", "-c", "echo $$ $(cut -d' ' -f6 /proc/$$/stat) > '" + marker + "'"}),
            0);
  std::string written;
  for (int i = 0; i < 100 && written.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    written = testing::ReadFile(marker);
  }
  std::istringstream fields(written);
  std::string pid;
  std::string session;
  fields >> pid >> session;
  EXPECT_FALSE(pid.empty());
  EXPECT_EQ(session, pid);
  EXPECT_EQ(HostProgram::StartDetached({folder.Path() + "/none"}), ENOENT);
  EXPECT_EQ(HostProgram::StartDetached({}), EINVAL);
}

}  // namespace
}  // namespace velmora
