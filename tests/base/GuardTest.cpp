#include "base/Guard.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/TerminateRequest.h"
#include "base/VbError.h"
#include "support/ErrorLogSandbox.h"

namespace velmora {
namespace {

using testing::ErrorLogSandbox;

// A class in the system's sense: it raises PleaseTerminate instead of throwing.
struct Owner {
  struct {
    std::function<void()> PleaseTerminate;
  } Events;
};

class GuardTest : public ::testing::Test {
 protected:
  ErrorLogSandbox sandbox_;
};

TEST_F(GuardTest, FailingStepIsLoggedAndSkipped) {
  Guard guard{"modMain", "Main"};
  std::vector<int> ran;
  EXPECT_TRUE(guard.Do([&] { ran.push_back(1); }));
  EXPECT_FALSE(guard.Do([&] { throw VbError(53, "File not found", "VelmoraST"); }));
  EXPECT_TRUE(guard.Do([&] { ran.push_back(3); }));
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_FALSE(guard.Left());

  const auto entries = sandbox_.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].substr(0, entries[0].find("Line No.")),
            "Error No.\t0035\r\n"
            "Error Description\tFile not found\r\n"
            "Error Source\tVelmoraST\r\n"
            "Components\tmodMain\r\n"
            "Procedure\tMain\r\n");
}

TEST_F(GuardTest, SecondFailureWithin100MsLeavesTheRoutine) {
  sandbox_.SetAutoAdvance(30);
  const auto routine = [] {
    Guard guard{"clsTests", "Assume"};
    int result = 7;
    guard.Do([] { throw std::runtime_error("first"); });
    guard.Do([] { throw std::runtime_error("second"); });
    guard.Do([&] { result = 8; });  // not run: the routine was left
    return guard.Left() ? 0 : result;
  };
  EXPECT_EQ(routine(), 0);
  EXPECT_EQ(sandbox_.Entries().size(), 1u);
}

TEST_F(GuardTest, FailingConditionAnsweredResumeEntersTheBlock) {
  Guard guard{"formMain", "Form_Load"};
  EXPECT_TRUE(guard.If([]() -> bool { throw VbError(429, "ActiveX can't create object", "x"); }));
  EXPECT_FALSE(guard.If([] { return false; }));
  EXPECT_TRUE(guard.If([] { return true; }));
}

TEST_F(GuardTest, FailingConditionAnsweredLeaveSkipsTheBlock) {
  sandbox_.SetAutoAdvance(0);
  Guard guard{"formMain", "Form_Load"};
  guard.Do([] { throw std::runtime_error("first"); });
  EXPECT_FALSE(guard.If([]() -> bool { throw std::runtime_error("second"); }));
  EXPECT_TRUE(guard.Left());
}

TEST_F(GuardTest, TerminationPassesThroughModulesWithoutLogEntry) {
  Guard guard{"modMain", "Main"};
  const auto raise = [] { throw TerminateRequest("VelmoraST.formMain"); };
  EXPECT_THROW(guard.Do(raise), TerminateRequest);
  EXPECT_THROW(guard.Do([] { throw VbError(9999999, "User wants", "VelmoraST.x"); }),
               TerminateRequest);
  EXPECT_TRUE(sandbox_.Entries().empty());
}

TEST_F(GuardTest, ClassesRaisePleaseTerminateLogAndGoOn) {
  Owner owner;
  int raised = 0;
  owner.Events.PleaseTerminate = [&] { ++raised; };
  Guard guard{"clsTests", "Assume", &owner};
  EXPECT_FALSE(guard.Do([] { throw TerminateRequest("VelmoraST.frmReport"); }));
  EXPECT_EQ(raised, 1);
  EXPECT_FALSE(guard.Left());
  const auto entries = sandbox_.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_NE(entries[0].find("Error No.\t967F\r\n"
                            "Error Description\tUser wants application to terminate\r\n"
                            "Error Source\tVelmoraST.frmReport\r\n"),
            std::string::npos);
}

TEST_F(GuardTest, StandardExceptionsAreLoggedWithRunTimeNumbers) {
  Guard guard{"modMain", "Main"};
  guard.Do([] { throw std::out_of_range("vector::at"); });
  sandbox_.Advance(200);
  guard.Do([] { throw std::invalid_argument("bad number"); });
  const auto entries = sandbox_.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].substr(0, 16), "Error No.\t0009\r\n");
  EXPECT_EQ(entries[1].substr(0, 16), "Error No.\t0005\r\n");
  EXPECT_NE(entries[1].find("Error Description\tbad number\r\n"), std::string::npos);
}

TEST_F(GuardTest, ExtraTextIsLogged) {
  Guard guard{"vlmFileUtility", "FileString"};
  guard.SetExtra("C:\\Temp\\x.txt");
  guard.Do([] { throw VbError(75, "Path/File access error", "VelmoraST"); });
  EXPECT_NE(sandbox_.Entries().at(0).find("Additional Debug String :\r\nC:\\Temp\\x.txt\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace velmora
