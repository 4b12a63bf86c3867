/*
 * Tests share handling. Shares lists, adds and deletes shares through a HostSamba interface and a
 * settings text, and privAdmin wraps Shares with checks of the server name and with error texts.
 * The first fixture runs the installed net tool against a private smb.conf and user-share folder,
 * and it is skipped when the tool is missing. The later tests use ScriptedSamba, which records
 * added shares and answers from its flags, or they call Shares::Parse on texts directly. Listings
 * give user shares first, then the configured shares without templates, then IPC$.
 */
#include "platform/host/Shares.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "fixtures/TestMachine.h"
#include "platform/machine/Machine.h"
#include "platform/registry/WineRegistry.h"
#include "platform/security/privAdmin.h"
#include "support/FixedSettingsFiles.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Samba's tools with a configuration of the test's own: a user-share folder of mode 1770 and
// one read-only share in smb.conf.
class SharesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP leaves SetUp early, so a machine without the tool creates none of the folders.
    if (!machine_.Samba().Installed()) GTEST_SKIP() << "Samba's net tool is not installed";
    fs::create_directories(root_ + "/drive_c/daten");
    const std::string usershares = machine_.Folder() + "/usershares";
    fs::create_directories(usershares);
    ASSERT_EQ(chmod(usershares.c_str(), 01770), 0);
    // The settings give a workgroup, a user-share folder, one read-only share, the printers
    // template, a printable share and print$.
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
  Shares shares_{paths_, machine_.Samba(), machine_.Settings()};
  // Members initialize in declaration order, so shares_ and admin_ are built after the machine
  // parts they are given.
  privAdmin admin_{registry_, paths_, store_, machine_.Files(), shares_, "anna", "BUERO-PC"};
};

TEST_F(SharesTest, AddListAndDelete) {
  std::string path = "C:\\Daten";
  std::string name = "daten";
  std::string error;
  // ShareAdd rewrites its reference arguments, so the name becomes DATEN and the path C:\DATEN.
  ASSERT_TRUE(admin_.ShareAdd("", path, name, "", privAdmin::kDefaultRemark, &error)) << error;
  EXPECT_EQ(name, "DATEN");
  EXPECT_EQ(path, "C:\\DATEN");
  // The server name matches the computer name regardless of case. Adding again under the same name
  // changes the remark, as the listing shows.
  ASSERT_TRUE(admin_.ShareAdd("\\\\buero-pc", path, name, "", "Velmora Daten", &error)) << error;

  std::vector<ShareInfo> list;
  // Five entries: DATEN, public, laser, print$ and IPC$. The printers template is left out.
  ASSERT_EQ(modMain::EnumShares(shares_, list, "", "BUERO-PC"), 5);
  EXPECT_EQ(list[0].NetName, "DATEN");
  EXPECT_EQ(list[0].Remark, "Velmora Daten");
  // The user share's host folder maps back to the drive path in its on-disk casing, while folders
  // outside every drive come back through Z:.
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
  // Another server name yields no entries, while "." counts as this computer.
  EXPECT_EQ(modMain::EnumShares(shares_, list, "\\\\OTHER", "BUERO-PC"), 0);

  EXPECT_TRUE(admin_.ShareDel("", "DATEN", &error));
  EXPECT_EQ(modMain::EnumShares(shares_, list, ".", "BUERO-PC"), 4);
  EXPECT_FALSE(admin_.ShareDel("", "DATEN", &error));
  // The text carries the server argument as given, which is empty here, hence the double space.
  EXPECT_EQ(error, "The computer  was not found.");
}

TEST_F(SharesTest, FailuresExplainThemselves) {
  std::string path = "C:\\daten";
  std::string name = "x";
  std::string error;
  // A server other than this computer is refused, and a path on no drive cannot be shared.
  EXPECT_FALSE(admin_.ShareAdd("\\\\OTHER", path, name, "", "r", &error));
  EXPECT_EQ(error, "The computer \\\\OTHER was not found.");
  path = "Q:\\nowhere";
  EXPECT_FALSE(admin_.ShareAdd("", path, name, "", "r", &error));
  EXPECT_EQ(error, "Unable to create share.");
}

// Samba whose tools answer from the test's script.
class ScriptedSamba : public HostSamba {
 public:
  bool Installed() const override { return installed; }
  std::optional<std::string> UserShares() const override { return userShares; }
  bool AddUserShare(const std::string& name, const std::string& hostFolder,
                    const std::string& remark) const override {
    added.push_back(name + "|" + hostFolder + "|" + remark);
    return accepts;
  }
  bool DeleteUserShare(const std::string&) const override { return accepts; }
  int32_t SendMessage(const std::string&, const std::string&) const override {
    // Sending a message is never supported here.
    return kNotSupported;
  }

  bool installed = true;
  bool accepts = true;
  std::optional<std::string> userShares;
  mutable std::vector<std::string> added;
};

TEST(SharesWithoutSamba, AnswerServerNotStarted) {
  testing::TempFolder folder;
  const PathMap paths(folder.Path());
  ScriptedSamba samba;
  samba.installed = false;
  testing::FixedSettingsFiles settings;
  settings.texts[HostSettingsFiles::Which::Samba] = "[global]\n[public]\npath = /srv\n";
  const Shares shares(paths, samba, settings);
  EXPECT_FALSE(shares.SambaInstalled());
  // Without Samba, both Add and Delete answer kServerNotStarted without calling AddUserShare. The
  // list is empty although the settings name a share.
  EXPECT_EQ(shares.Add("X", "C:\\x", ""), Shares::kServerNotStarted);
  EXPECT_EQ(shares.Delete("X"), Shares::kServerNotStarted);
  EXPECT_TRUE(shares.List().empty());
  EXPECT_TRUE(samba.added.empty());
  EXPECT_EQ(privAdmin::ShareError(Shares::kServerNotStarted, ""),
            "The server has not been started on this computer.");
}

// The listing of user shares and the settings file, as texts: user shares first, then the
// settings file's shares without its templates, and the inter-process share of a server.
TEST(Shares, ListedFromTheirTexts) {
  testing::TestMachine machine;
  const struct {
    const char* userShares;
    const char* settings;
    std::vector<std::string> listed;  // name|type|path|remark
  } cases[] = {
      {"", "", {}},
      {"[daten]\npath = /nowhere/daten\ncomment = Daten\n",
       "",
       {"daten|0|Z:\\nowhere\\daten|Daten"}},
      {"", "[global]\nworkgroup = X\n", {"IPC$|-2147483645||IPC Service"}},
      {"",
       "# comment\n[Global]\n[homes]\npath = /home\n[printers]\npath = /var/spool\n"
       "[laser]\n path = /var/spool/samba\n printable = Yes\n[print$]\npath = /p\n"
       "[nopath]\ncomment = x\n",
       {"laser|1|Z:\\var\\spool\\samba|", "print$|-2147483648|Z:\\p|",
        "IPC$|-2147483645||IPC Service"}},
      {"broken line without section\n[a]\npath=/a\n",
       "[b]\npath = /b\nprintable = no\n",
       {"a|0|Z:\\a|", "b|0|Z:\\b|"}},
  };
  // IPC$ appears only when the settings have a global section, in any case. Templates and shares
  // without a path are dropped, a line before any section is ignored, and "printable = no" gives
  // type 0.
  for (const auto& c : cases) {
    std::vector<std::string> listed;
    for (const auto& share : Shares::Parse(c.userShares, c.settings, machine.Paths())) {
      listed.push_back(share.NetName + "|" + std::to_string(share.ShareType) + "|" + share.Path +
                       "|" + share.Remark);
    }
    EXPECT_EQ(listed, c.listed) << c.userShares << c.settings;
  }
}

// Adding maps the folder to the host and hands it to Samba; Samba's refusals become codes.
TEST(Shares, AddAndDeleteThroughSamba) {
  testing::TestMachine machine;
  ScriptedSamba samba;
  const testing::FixedSettingsFiles settings;
  const Shares shares(machine.Paths(), samba, settings);
  // The folder is mapped through ToHost and handed over as name, host folder and remark.
  EXPECT_EQ(shares.Add("DATEN", "C:\\daten", "Velmora"), 0);
  EXPECT_EQ(samba.added,
            std::vector<std::string>{"DATEN|" + *machine.Paths().ToHost("C:\\daten") + "|Velmora"});
  // A path on no drive gives kCannotCreate. When Samba refuses, Add gives kCannotCreate and Delete
  // gives kNotFound.
  EXPECT_EQ(shares.Add("Q", "Q:\\nowhere", ""), Shares::kCannotCreate);
  EXPECT_EQ(shares.Delete("DATEN"), 0);
  samba.accepts = false;
  EXPECT_EQ(shares.Add("DATEN", "C:\\daten", ""), Shares::kCannotCreate);
  EXPECT_EQ(shares.Delete("DATEN"), Shares::kNotFound);
}

TEST(Shares, TypesAsThePlatformNumbersThem) {
  // Printable gives base type 1, and a trailing "$" sets the top bit over the base type.
  EXPECT_EQ(Shares::TypeOf("DATEN", false), 0);
  EXPECT_EQ(Shares::TypeOf("laser", true), 1);
  EXPECT_EQ(Shares::TypeOf("C$", false), static_cast<int32_t>(0x80000000));
  EXPECT_EQ(Shares::TypeOf("fax$", true), static_cast<int32_t>(0x80000001));
}

TEST(TrimNull, CutsAtTheFirstNull) {
  using namespace std::string_literals;
  // Cuts at the first null, and surrounding spaces are trimmed as well.
  EXPECT_EQ(modMain::TrimNull("abc\0def"s), "abc");
  EXPECT_EQ(modMain::TrimNull("  abc  "), "abc");
  EXPECT_EQ(modMain::TrimNull("\0abc"s), "");
}

}  // namespace
}  // namespace velmora
