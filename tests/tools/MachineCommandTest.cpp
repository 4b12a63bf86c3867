/*
 * Builds a test machine holding two small PE images and one plain text file. It then checks
 * MachineCommand's path, version, system information, security and share output, and the modMain
 * version helpers, against that machine. Run builds a fresh command per call and returns the exit
 * code with stdout and stderr joined, so one comparison covers both.
 */
#include "tools/MachineCommand.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fixtures/TestMachine.h"
#include "platform/files/modMainFiles.h"
#include "platform/host/Shares.h"
#include "platform/machine/Machine.h"
#include "platform/registry/WineRegistry.h"
#include "support/RealHost.h"
#include "support/TempFolder.h"
#include "tools/PeImage.h"

namespace velmora {
namespace {

using namespace std::string_literals;

class MachineCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PeImage fixture;
    // Version 5.1.2600.0 becomes 0005.0001.2600.0000 in the report. Language 0x0407 and code page
    // 1252, which is hex 04E4, become 040704E4.
    fixture.version = {5, 1, 2600, 0};
    fixture.language = 0x0407;
    fixture.codePage = 1252;
    std::ofstream(root_ + "/drive_c/windows/system32/advapi32.dll", std::ios::binary)
        << fixture.Build();
    std::ofstream(root_ + "/drive_c/windows/system32/gdi32.dll", std::ios::binary)
        << fixture.Build();
    // This file has no PE header, so it has no version resource.
    std::ofstream(root_ + "/drive_c/readme.txt") << "no program";
  }

  std::pair<int, std::string> Run(bool version, const std::string& argument) {
    std::ostringstream out;
    std::ostringstream err;
    const MachineCommand command(paths_, registry_, *facts_, machine_.Files());
    const int code =
        version ? command.Version({argument}, out, err) : command.Path({argument}, out, err);
    return {code, out.str() + err.str()};
  }

  testing::TestMachine machine_;
  // These references bind to parts of machine_, which is declared first and so already built.
  const std::string& root_ = machine_.Root();
  const PathMap& paths_ = machine_.Paths();
  WineRegistry& registry_ = machine_.Registry();
  std::unique_ptr<SystemFacts> facts_ = testing::RealHost::Facts();
};

TEST_F(MachineCommandTest, PathsBothWays) {
  EXPECT_EQ(Run(false, "C:\\Windows\\System32"),
            std::make_pair(0, root_ + "/dosdevices/c:/windows/system32\n"));
  EXPECT_EQ(Run(false, root_ + "/drive_c/users/anna"), std::make_pair(0, "C:\\users\\anna\n"s));
  EXPECT_EQ(Run(false, "Q:\\x"),
            std::make_pair(1, "ERROR: Q:\\x lies on no drive of this machine.\n"s));
}

TEST_F(MachineCommandTest, VersionLinesAsTheReportShowsThem) {
  // The name column keeps the first 8 characters as written: ADVAPI32.DLL gives ADVAPI32 and
  // gdi32.dll gives gdi32.dl. The upper-case path still finds the lower-case file.
  EXPECT_EQ(Run(true, "C:\\WINDOWS\\system32\\ADVAPI32.DLL"),
            std::make_pair(0, "ADVAPI32 : FileVer 0005.0001.2600.0000 040704E4 \n"s));
  EXPECT_EQ(Run(true, root_ + "/drive_c/windows/system32/gdi32.dll"),
            std::make_pair(0, "gdi32.dl : FileVer 0005.0001.2600.0000 040704E4 \n"s));
  // A file without version info still exits 0; only a missing file exits 1.
  EXPECT_EQ(Run(true, "C:\\readme.txt"), std::make_pair(0, "readme.t :  No Version Info. \n"s));
  EXPECT_EQ(Run(true, "C:\\missing.dll").first, 1);
}

TEST_F(MachineCommandTest, SystemInformation) {
  std::ostringstream out;
  EXPECT_EQ(MachineCommand(paths_, registry_, *facts_, machine_.Files()).SystemInfo(out), 0);
  const std::string text = out.str();
  // Only prefixes are checked where the value depends on the host, such as computer name, user,
  // memory and free space.
  for (const char* expected :
       {"Computer name         : ", "User                  : ",
        "Windows directory     : C:\\windows\n", "System directory      : C:\\windows\\system32\n",
        "Temporary directory   : C:\\users\\anna\\Temp\\\n", "Physical memory       : ",
        "Free space on C:      : ", "Windows version       : 10.0.19045 (NT)\n",
        "Decimal separator     : .\n"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

TEST_F(MachineCommandTest, SecurityDescriptorsAndRights) {
  const MachineCommand command(paths_, registry_, *facts_, machine_.Files());
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(command.Security({"HKLM\\Software\\Microsoft"}, root_, out, err), 0);
  EXPECT_EQ(out.str(), "SDDL   : O:BAG:BAD:(A;CI;KR;;;BU)(A;CI;KA;;;BA)\nRights : 0x000f003f\n");
  out.str("");
  EXPECT_EQ(command.Security({"C:\\readme.txt"}, root_, out, err), 0);
  // Only the owner part at the start is checked.
  EXPECT_EQ(out.str().rfind("SDDL   : O:S-1-5-21-0-0-0-1000G:", 0), 0u) << out.str();
  EXPECT_EQ(command.Security({"HKLM\\Software\\Missing"}, root_, out, err), 1);
  EXPECT_EQ(command.Security({"C:\\missing.txt"}, root_, out, err), 1);
}

TEST_F(MachineCommandTest, SharesListOrExplain) {
  const Shares shares(paths_, machine_.Samba(), machine_.Settings());
  std::ostringstream out;
  EXPECT_EQ(MachineCommand(paths_, registry_, *facts_, machine_.Files()).ListShares(shares, out),
            0);
  // The listing depends on the host, so the text is checked only when Samba is absent.
  if (!shares.SambaInstalled()) {
    EXPECT_EQ(out.str(), "Samba is not installed: this computer shares nothing.\n");
  }
}

TEST_F(MachineCommandTest, FileLanguageMessages) {
  EXPECT_EQ(modMain::FileLanguage(paths_, "C:\\windows\\system32\\advapi32.dll"), "040704E4");
  // A missing file and a file without version info give the same text.
  EXPECT_EQ(modMain::FileLanguage(paths_, "C:\\readme.txt"), "No Version Info.");
  EXPECT_EQ(modMain::FileLanguage(paths_, "C:\\missing.dll"), "No Version Info.");
  EXPECT_EQ(modMain::FileVersion(paths_, "C:\\windows\\system32\\advapi32.dll", 0),
            "0005.0001.2600.0000");
}

}  // namespace
}  // namespace velmora
