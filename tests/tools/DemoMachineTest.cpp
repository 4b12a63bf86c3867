#include "tools/DemoMachine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "fixtures/TestMachine.h"
#include "platform/files/PathMap.h"
#include "support/FixedFacts.h"
#include "support/TempFolder.h"
#include "tools/KaromatDatabaseSet.h"

namespace velmora {
namespace {

class DemoMachineTest : public ::testing::Test {
 protected:
  int Run(const std::vector<std::string>& arguments) {
    out_.str("");
    err_.str("");
    const ProductInstaller::Machine target{machine_.Registry(), HostFileSystem::Host(),
                                           machine_.Root(), machine_.Root() + "/drive_c", facts_};
    return DemoMachine(target).Run(arguments, out_, err_);
  }

  std::optional<std::string> Setting(const std::string& name) {
    return machine_.Read(hkey::LocalMachine, "Software\\Velmora\\VelmoraST", name);
  }

  testing::TestMachine machine_;
  FixedFacts facts_;
  std::ostringstream out_;
  std::ostringstream err_;
};

// Every address the machine holds names the given server; downloads must carry its key.
TEST_F(DemoMachineTest, EveryAddressIsTheDemoServer) {
  ASSERT_EQ(Run({"http://127.0.0.1:4242", "ab12"}), 0) << err_.str();
  EXPECT_EQ(Setting("ServiceServer"), "http://127.0.0.1:4242");
  for (const char* site : {"SiteA", "SiteB", "SiteC", "SiteD", "SiteE"}) {
    EXPECT_EQ(Setting(site), "http://127.0.0.1:4242") << site;
  }
  EXPECT_EQ(Setting("TAVDefaultServer"), "http://127.0.0.1:4242/tavportal/");
  EXPECT_EQ(Setting("DownloadPublicKey"), "ab12");
  EXPECT_EQ(machine_.Read(hkey::LocalMachine, "SOFTWARE\\Velmora\\Sortiva", "SVWin-HTTP-Server"),
            "http://127.0.0.1:4242/svwin/");
  EXPECT_EQ(machine_.Read(hkey::LocalMachine, "SOFTWARE\\Velmora\\TAV", "MainURL"),
            "http://127.0.0.1:4242/tavportal/");
  // The tool's login to Karomat's databases is made at random for this machine.
  const auto password = Setting("KaromatDBPassword");
  ASSERT_TRUE(password);
  EXPECT_EQ(password->size(), 32u);
}

// Fluvero's data is reached through the machine's UNC entry for this computer.
TEST_F(DemoMachineTest, FluverosDataIsOnALocalShare) {
  ASSERT_EQ(Run({"http://127.0.0.1:4242", "ab12"}), 0) << err_.str();
  EXPECT_EQ(machine_.Read(hkey::LocalMachine, "SOFTWARE\\Velmora Fluvero", "Data-Path"),
            "\\\\localhost\\FVData");
  const auto host = PathMap(machine_.Root()).ToHost("\\\\localhost\\FVData\\Stammdaten\\KLEIN.DAT");
  ASSERT_TRUE(host);
  EXPECT_EQ(testing::ReadFile(*host).size(), 2048u);
}

// A machine that holds products already is never made the demo machine; nor is anything
// built from arguments that name no server.
TEST_F(DemoMachineTest, OnlyANewMachineIsBuilt) {
  EXPECT_EQ(Run({"127.0.0.1:4242", "ab12"}), 1);
  EXPECT_NE(err_.str().find("Usage"), std::string::npos);
  EXPECT_EQ(Run({"http://127.0.0.1:4242"}), 1);
  EXPECT_FALSE(Setting("ServiceServer"));

  machine_.Text(hkey::LocalMachine, "SOFTWARE\\QDXPro", "kdnr", "815");
  EXPECT_EQ(Run({"http://127.0.0.1:4242", "ab12"}), 1);
  EXPECT_NE(err_.str().find("new machine root"), std::string::npos);
  EXPECT_FALSE(Setting("ServiceServer"));
  EXPECT_EQ(machine_.Read(hkey::LocalMachine, "SOFTWARE\\QDXPro", "kdnr"), "815");
}

// The program builds the demo machine only into a machine root that WINEPREFIX names and that
// is not there yet: never into ~/.wine, the default machine or an existing prefix.
TEST(DemoMachineProgram, OnlyIntoANewWinePrefix) {
  testing::TempFolder home;
  const std::string demo = std::string("HOME='") + home.Path() + "' " + VELMORA_MACHINE +
                           " demo http://127.0.0.1:4242 ab12 >/dev/null 2>&1";
  EXPECT_NE(std::system(("env -u WINEPREFIX " + demo).c_str()), 0);
  const std::string root = home.Path() + "/neu";
  EXPECT_EQ(std::system(("WINEPREFIX='" + root + "' " + demo).c_str()), 0);
  EXPECT_NE(testing::ReadFile(root + "/system.reg").find("127.0.0.1:4242"), std::string::npos);
  EXPECT_NE(std::system(("WINEPREFIX='" + root + "' " + demo).c_str()), 0);
}

}  // namespace
}  // namespace velmora
