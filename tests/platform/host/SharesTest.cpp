#include "platform/host/Shares.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "fixtures/TestMachine.h"
#include "platform/machine/Machine.h"
#include "platform/registry/WineRegistry.h"
#include "platform/security/privAdmin.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Samba's tools with a configuration of the test's own: a user-share folder of mode 1770 and
// one read-only share in smb.conf.
class SharesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Shares(paths_).SambaInstalled()) GTEST_SKIP() << "Samba's net tool is not installed";
    fs::create_directories(root_ + "/drive_c/daten");
    const std::string usershares = machine_.Folder() + "/usershares";
    fs::create_directories(usershares);
    ASSERT_EQ(chmod(usershares.c_str(), 01770), 0);
    std::ofstream(config_) << "[global]\n  workgroup = BUERO\n  usershare path = " << usershares
                           << "\n  usershare max shares = 10\n  usershare owner only = no\n"
                           << "[public]\n  path = /srv/public\n  comment = Public files\n"
                           << "  read only = yes\n[printers]\n  path = /var/spool\n"
                           << "[laser]\n  path = /var/spool/samba\n  printable = Yes\n"
                           << "[print$]\n  path = /var/lib/samba/printers\n";
  }

  testing::TestMachine machine_;
  const std::string& root_ = machine_.Root();
  std::string config_ = machine_.Folder() + "/smb.conf";
  WineRegistry& registry_ = machine_.Registry();
  const PathMap& paths_ = machine_.Paths();
  const SecurityStore& store_ = machine_.Store();
  Shares shares_{paths_, config_};
  privAdmin admin_{registry_, paths_, store_, machine_.Files(), shares_, "anna", "BUERO-PC"};
};

TEST_F(SharesTest, AddListAndDelete) {
  std::string path = "C:\\Daten";
  std::string name = "daten";
  std::string error;
  ASSERT_TRUE(admin_.ShareAdd("", path, name, "", privAdmin::kDefaultRemark, &error)) << error;
  EXPECT_EQ(name, "DATEN");
  EXPECT_EQ(path, "C:\\DATEN");
  ASSERT_TRUE(admin_.ShareAdd("\\\\buero-pc", path, name, "", "Velmora Daten", &error)) << error;

  std::vector<ShareInfo> list;
  ASSERT_EQ(modMain::EnumShares(shares_, list, "", "BUERO-PC"), 5);
  EXPECT_EQ(list[0].NetName, "DATEN");
  EXPECT_EQ(list[0].Remark, "Velmora Daten");
  EXPECT_EQ(list[0].Path, "C:\\daten");
  EXPECT_EQ(list[0].MaxUses, -1);
  const struct {
    const char* name;
    int32_t type;
    const char* path;
  } expected[] = {
      {"DATEN", 0, "C:\\daten"},
      {"public", 0, "Z:\\srv\\public"},
      {"laser", 1, "Z:\\var\\spool\\samba"},
      {"print$", static_cast<int32_t>(0x80000000), "Z:\\var\\lib\\samba\\printers"},
      {"IPC$", static_cast<int32_t>(0x80000003), ""},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(list[i].NetName, expected[i].name) << i;
    EXPECT_EQ(list[i].ShareType, expected[i].type) << list[i].NetName;
    EXPECT_EQ(list[i].Path, expected[i].path) << list[i].NetName;
  }
  EXPECT_EQ(modMain::EnumShares(shares_, list, "\\\\OTHER", "BUERO-PC"), 0);

  EXPECT_TRUE(admin_.ShareDel("", "DATEN", &error));
  EXPECT_EQ(modMain::EnumShares(shares_, list, ".", "BUERO-PC"), 4);
  EXPECT_FALSE(admin_.ShareDel("", "DATEN", &error));
  EXPECT_EQ(error, "The computer  was not found.");
}

TEST_F(SharesTest, FailuresExplainThemselves) {
  std::string path = "C:\\daten";
  std::string name = "x";
  std::string error;
  EXPECT_FALSE(admin_.ShareAdd("\\\\OTHER", path, name, "", "r", &error));
  EXPECT_EQ(error, "The computer \\\\OTHER was not found.");
  path = "Q:\\nowhere";
  EXPECT_FALSE(admin_.ShareAdd("", path, name, "", "r", &error));
  EXPECT_EQ(error, "Unable to create share.");
}

TEST(SharesWithoutSamba, AnswerServerNotStarted) {
  testing::TempFolder folder;
  const PathMap paths(folder.Path());
  const Shares shares(paths, "", "/nonexistent/net");
  EXPECT_FALSE(shares.SambaInstalled());
  EXPECT_EQ(shares.Add("X", "C:\\x", ""), Shares::kServerNotStarted);
  EXPECT_TRUE(shares.List().empty());
  EXPECT_EQ(privAdmin::ShareError(Shares::kServerNotStarted, ""),
            "The server has not been started on this computer.");
}

TEST(Shares, TypesAsThePlatformNumbersThem) {
  EXPECT_EQ(Shares::TypeOf("DATEN", false), 0);
  EXPECT_EQ(Shares::TypeOf("laser", true), 1);
  EXPECT_EQ(Shares::TypeOf("C$", false), static_cast<int32_t>(0x80000000));
  EXPECT_EQ(Shares::TypeOf("fax$", true), static_cast<int32_t>(0x80000001));
}

TEST(TrimNull, CutsAtTheFirstNull) {
  using namespace std::string_literals;
  EXPECT_EQ(modMain::TrimNull("abc\0def"s), "abc");
  EXPECT_EQ(modMain::TrimNull("  abc  "), "abc");
  EXPECT_EQ(modMain::TrimNull("\0abc"s), "");
}

}  // namespace
}  // namespace velmora
