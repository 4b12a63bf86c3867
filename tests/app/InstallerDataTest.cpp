#include "maintenance/InstallerData.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "LocalServer.h"
#include "codec/CodePage.h"
#include "fixtures/TestMachine.h"
#include "platform/machine/vlmSysInfo.h"
#include "support/ErrorLogSandbox.h"
#include "support/ScriptedUi.h"
#include "support/ServicesRig.h"

namespace velmora {
namespace {

using Operation = testing::FailingFileSystem::Operation;

constexpr const char* kUserData =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18";

class InstallerDataTest : public ::testing::Test {
 protected:
  InstallerDataTest() {
    machine_.Text(hkey::LocalMachine, "Software\\Velmora\\VelmoraST", "ServiceServer",
                  server_.Url(""));
  }

  // Two products, one with patches, and components with keys of their own.
  void Registrations() {
    const std::string products = std::string(kUserData) + "\\Products\\";
    const std::string first = products + "0A1B2C3D4E5F60718293A4B5C6D7E8F9\\InstallProperties";
    machine_.Text(hkey::LocalMachine, std::string(kUserData) + "\\Components\\11AA\\22BB", "x", "1")
        .Text(hkey::LocalMachine, std::string(kUserData) + "\\Components\\33CC", "y", "2")
        .Text(hkey::LocalMachine, first, "DisplayName", "Velmora Sortiva Größe")
        .Text(hkey::LocalMachine, first, "DisplayVersion", "5.2")
        .Text(hkey::LocalMachine, first, "InstallDate", "20261201")
        .Text(hkey::LocalMachine, first, "Publisher", "Velmora")
        .Text(hkey::LocalMachine,
              products + "0A1B2C3D4E5F60718293A4B5C6D7E8F9\\Patches\\P1\\Deeper", "z", "3");
    const std::string second = products + "9F00000000000000000000000000000A\\InstallProperties";
    machine_.Text(hkey::LocalMachine, second, "DisplayName", "Karomat")
        .Text(hkey::LocalMachine, second, "InstallSource", "C:\\Setup\\")
        .Text(hkey::LocalMachine, second, "UninstallString", "MsiExec.exe /X{9F}");
  }

  std::string TempFile() {
    vlmSysInfo info(host_.fixedFacts, machine_.Registry(), machine_.Paths());
    return info.WindowsTempPath() + "installinfo.txt";
  }

  testing::ErrorLogSandbox sandbox_;
  testing::TestMachine machine_;
  testing::ServicesRig host_{machine_, ","};
  testing::TempFolder folder_;
  testing::LocalServer server_{testing::LocalServer::OptionsIn(folder_.Path())};
  testing::ScriptedUi ui_;
};

// Keys at 0, 4, 8 and 12 blanks; values only of the properties, only the five; the sub-keys of
// "Components" and "Patches" left out. The file is the system's code page with CR LF, and it
// arrives at the server as written.
TEST_F(InstallerDataTest, TheRegistrationIsWrittenAndPosted) {
  Registrations();
  InstallerData data(host_.Submission());
  data.SendInstallerData();
  const std::string expected =
      "KEY:S-1-5-18\r\n"
      "    KEY:Components\r\n"
      "    KEY:Products\r\n"
      "        KEY:0A1B2C3D4E5F60718293A4B5C6D7E8F9\r\n"
      "            KEY:InstallProperties\r\n"
      "            --VALUE:DisplayName\r\n"
      "            -- DATA:Velmora Sortiva Größe\r\n"
      "            --VALUE:DisplayVersion\r\n"
      "            -- DATA:5.2\r\n"
      "            --VALUE:InstallDate\r\n"
      "            -- DATA:20261201\r\n"
      "            KEY:Patches\r\n"
      "        KEY:9F00000000000000000000000000000A\r\n"
      "            KEY:InstallProperties\r\n"
      "            --VALUE:DisplayName\r\n"
      "            -- DATA:Karomat\r\n"
      "            --VALUE:InstallSource\r\n"
      "            -- DATA:C:\\Setup\\\r\n"
      "            --VALUE:UninstallString\r\n"
      "            -- DATA:MsiExec.exe /X{9F}\r\n";
  EXPECT_EQ(data.Text(), expected);
  const Bytes written = CodePage::Utf8ToAnsi(expected);
  EXPECT_EQ(testing::ReadFile(*machine_.Paths().ToHost(TempFile())), written);
  EXPECT_EQ(ui_.Messages(),
            std::vector<std::string>{"VelmoraST|Die Datei >>Installations-Intermationen<< "
                                     "wurde unter der Nummer 1 gespeichert."});
  EXPECT_EQ(testing::ReadFile(testing::LocalServer::StoredFile(folder_.Path(), 1)), written);

  // A second run starts afresh.
  data.SendInstallerData();
  EXPECT_EQ(data.Text(), expected);
}

// A file that cannot be written is told and not posted; without registrations the file is
// empty and still goes to the hotline.
TEST_F(InstallerDataTest, NothingWrittenNothingPosted) {
  machine_.Disk().Fail(Operation::ReplaceWith, ENOSPC);
  InstallerData(host_.Submission()).SendInstallerData();
  machine_.Disk().Heal();
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_TRUE(ui_.Messages()[0].starts_with(
      "VelmoraST|Die Installations-Informationen konnten nicht geschrieben werden: "))
      << ui_.Messages()[0];
  EXPECT_FALSE(std::filesystem::exists(testing::LocalServer::StoredFile(folder_.Path(), 1)));

  InstallerData(host_.Submission()).SendInstallerData();
  EXPECT_EQ(testing::ReadFile(testing::LocalServer::StoredFile(folder_.Path(), 1)), "");
}

}  // namespace
}  // namespace velmora
