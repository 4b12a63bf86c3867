/*
 * Runs vlmSecurityCheck and vlmSecurityDescriptor against a freshly created test machine. The two
 * objects share its registry, path map and descriptor store. The tests cover registry keys checked
 * against stored descriptors, host write permission on the hive capping the rights, a pre-NT Wine
 * version allowing everything, file rights agreeing with the host's own access test, file
 * descriptors built from owner, group and mode, and account lookup with effective rights on binary
 * descriptors.
 */
#include "platform/security/vlmSecurityCheck.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "codec/CodePage.h"
#include "fixtures/TestMachine.h"
#include "platform/machine/Machine.h"
#include "platform/registry/WineRegistry.h"
#include "platform/security/vlmSecurityDescriptor.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// These are the standard READ_CONTROL and KEY_SET_VALUE bits.
constexpr uint32_t kReadControl = 0x20000;
constexpr uint32_t kSetValue = 0x2;
constexpr const char* kVersionKey = "Software\\Microsoft\\Windows NT\\CurrentVersion";

// Members initialise in declaration order, so machine_ must stay first: root_, registry_, paths_
// and store_ refer into it, and check_ and descriptors_ are built from those references.
class SecurityTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Machine(root_, "anna").EnsureCreated(RegionalSettings{})); }

  testing::TestMachine machine_;
  const std::string& root_ = machine_.Root();
  WineRegistry& registry_ = machine_.Registry();
  const PathMap& paths_ = machine_.Paths();
  const SecurityStore& store_ = machine_.Store();
  vlmSecurityCheck check_{registry_, paths_, store_, machine_.Files(), root_};
  vlmSecurityDescriptor descriptors_{registry_, paths_, store_, machine_.Files(), "anna"};
};

TEST_F(SecurityTest, RegistryKeysFollowTheirDescriptor) {
  // The host user owns the machine root, so the token holds Administrators.
  EXPECT_EQ(check_.CheckRegistryAccess(kVersionKey, kReadControl, "", false, hkey::LocalMachine),
            kReadControl);
  EXPECT_EQ(check_.CheckRegistryAccess(kVersionKey, kSetValue, "", false, hkey::LocalMachine),
            kSetValue);
  EXPECT_EQ(
      check_.CheckRegistryAccess("Software\\Missing", kReadControl, "", false, hkey::LocalMachine),
      0u);
  // An account name the machine does not know is granted nothing, even on a key the host user can
  // read.
  EXPECT_EQ(
      check_.CheckRegistryAccess(kVersionKey, kReadControl, "someone", false, hkey::LocalMachine),
      0u);

  // Administrators lose their entry: only Users' read remains.
  ASSERT_EQ(registry_.CreateKey(hkey::LocalMachine, "Software\\Velmora"), 0);
  // Passing a descriptor stores it for the key; the SDDL here is first converted to binary.
  descriptors_.SecurityDescriptorFromRegistry(
      "Software\\Velmora", hkey::LocalMachine,
      vlmSecurityDescriptor::UnFormatSecurityDescriptor("D:(A;;KR;;;BU)"));
  EXPECT_EQ(
      check_.CheckRegistryAccess("Software\\Velmora", kSetValue, "", true, hkey::LocalMachine), 0u);
  // A new store on the same root sees the change, so it reached disk. The lookup ignores key-path
  // case, and the missing owner and group come back as BA.
  const SecurityStore reloaded(root_);
  EXPECT_EQ(reloaded.Get(hkey::LocalMachine, "SOFTWARE\\velmora").ToSddl(),
            "O:BAG:BAD:(A;;KR;;;BU)");
  EXPECT_EQ(
      vlmSecurityDescriptor::FormatSecurityDescriptor(
          descriptors_.SecurityDescriptorFromRegistry("Software\\Velmora", hkey::LocalMachine)),
      "O:BAG:BAD:(A;;KR;;;BU)");
  // A key that does not exist yields an empty descriptor rather than an inherited one.
  EXPECT_TRUE(
      descriptors_.SecurityDescriptorFromRegistry("Software\\Nothing", hkey::LocalMachine).empty());
}

// A hive the host user cannot write grants reading but no change, whatever the descriptor
// says. As root the check runs in a child that has become another user.
TEST_F(SecurityTest, ReadOnlyHiveGrantsNoChange) {
  // The result is 0 when read is granted and change refused; 1 and 2 say which half failed, so the
  // child's exit status is meaningful.
  const auto run = [&]() -> int {
    if (check_.CheckRegistryAccess(kVersionKey, kReadControl, "", false, hkey::LocalMachine) !=
        kReadControl) {
      return 1;
    }
    return check_.CheckRegistryAccess(kVersionKey, kSetValue, "", false, hkey::LocalMachine) == 0
               ? 0
               : 2;
  };
  ASSERT_EQ(chmod((root_ + "/system.reg").c_str(), 0444), 0);
  // Without root the mode bits already deny writing, so the check can run in place.
  if (geteuid() != 0) {
    EXPECT_EQ(run(), 0);
    return;
  }
  // Root ignores mode bits, so the tree is given to uid 65534. The check then runs in a child that
  // has dropped to that uid.
  constexpr uid_t kNobody = 65534;
  // The machine folder must be searchable by others so the child can reach the root.
  ASSERT_EQ(chmod(machine_.Folder().c_str(), 0755), 0);
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    lchown(entry.path().c_str(), kNobody, kNobody);
  }
  ASSERT_EQ(lchown(root_.c_str(), kNobody, kNobody), 0);
  const pid_t child = fork();
  if (child == 0) {
    // Exit status 3 means the child could not drop its ids, so this case is kept apart from a
    // check failure.
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
    _exit(run());
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(SecurityTest, WithoutNtSecurityEverythingIsAllowed) {
  ASSERT_EQ(registry_.CreateKey(hkey::CurrentUser, "Software\\Wine"), 0);
  // The value is type 1 (REG_SZ) in UTF-16LE with its two-byte terminator, and it marks the
  // machine as pre-NT.
  ASSERT_EQ(registry_.SetValue(hkey::CurrentUser, "Software\\Wine", "Version", 1,
                               CodePage::Utf8ToUtf16Le("win98") + "\0\0"s),
            0);
  // The NT test is cached for the process, so it runs in a fresh process of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threadsafe style re-executes the test binary, so the child builds its own fixture and its
  // own cached NT test. Even a missing key then grants all bits, while the call with the flag set
  // yields 0.
  EXPECT_EXIT(
      {
        const bool all = check_.CheckRegistryAccess("Software\\Missing", kSetValue, "", false,
                                                    hkey::LocalMachine) == 0xFFFFFFFFu &&
                         check_.CheckRegistryAccess("Software\\Missing", kSetValue, "", true,
                                                    hkey::LocalMachine) == 0;
        // The new process made a test machine of its own, which exit does not clean up.
        std::filesystem::remove_all(machine_.Folder());
        std::exit(all ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(SecurityTest, FilesAgreeWithTheHost) {
  const struct { mode_t mode; } cases[] = {{0600}, {0400}, {0000}, {0755}, {0640}};
  for (const auto& c : cases) {
    const std::string host = root_ + "/drive_c/f.txt";
    std::ofstream(host) << "x";
    ASSERT_EQ(chmod(host.c_str(), c.mode), 0);
    // Each right is paired with its host test: 0x1 with reading, 0x2 with writing, 0x20 with
    // executing.
    const std::pair<uint32_t, int> rights[] = {{0x1, R_OK}, {0x2, W_OK}, {0x20, X_OK}};
    for (const auto& [right, mode] : rights) {
      // AT_EACCESS tests with effective ids, so comparing with the host keeps the test valid when
      // run as root.
      const bool host_allows = faccessat(AT_FDCWD, host.c_str(), mode, AT_EACCESS) == 0;
      // The differing case of "F.TXT" and "f.txt" shows that the drive path is matched without
      // regard to case.
      EXPECT_EQ(check_.CheckFileAccess("C:\\F.TXT", right, "", false) == right, host_allows)
          << std::oct << c.mode << " right " << right;
    }
    // READ_CONTROL is granted for every mode, even 0000.
    EXPECT_EQ(check_.CheckFileAccess("C:\\f.txt", kReadControl, "", false), kReadControl);
    fs::remove(host);
  }
  EXPECT_EQ(check_.CheckFileAccess("C:\\missing.txt", 0x1, "", false), 0u);
}

TEST_F(SecurityTest, FileDescriptorsFromOwnerGroupAndMode) {
  const std::string host = root_ + "/drive_c/g.txt";
  std::ofstream(host) << "x";
  ASSERT_EQ(chmod(host.c_str(), 0640), 0);
  struct stat info {};
  ASSERT_EQ(stat(host.c_str(), &info), 0);
  const std::string group = "S-1-22-2-" + std::to_string(info.st_gid);
  // Mode 0640 gives the owner 0x12019f and the group FR, and others get no entry. The group's SID
  // is built from the host gid as S-1-22-2-<gid>.
  EXPECT_EQ(vlmSecurityDescriptor::FormatSecurityDescriptor(
                descriptors_.SecurityDescriptorFromFile("C:\\g.txt")),
            "O:S-1-5-21-0-0-0-1000G:" + group + "D:(A;;0x12019f;;;S-1-5-21-0-0-0-1000)(A;;FR;;;" +
                group + ")");
  EXPECT_TRUE(descriptors_.SecurityDescriptorFromFile("C:\\none.txt").empty());
}

TEST_F(SecurityTest, AccountsAndEffectiveRights) {
  EXPECT_EQ(descriptors_.sid("Jeder"), sids::Everyone().ToBytes());
  EXPECT_EQ(descriptors_.sid("anna"), sids::WineUser().ToBytes());
  Bytes sid;
  EXPECT_FALSE(descriptors_.GetSIDByUserName("unknown", sid));
  const Bytes noList = vlmSecurityDescriptor::UnFormatSecurityDescriptor("D:NO_ACCESS_CONTROL");
  // Without a DACL every bit counts as granted, the same as in AccessCheck::EffectiveRights.
  EXPECT_EQ(vlmSecurityCheck::EffeciveRightsForSID(noList, sids::Users().ToBytes(), 0),
            0xFFFFFFFFu);
  const Bytes list = vlmSecurityDescriptor::UnFormatSecurityDescriptor("D:(A;;FR;;;BU)");
  EXPECT_EQ(vlmSecurityCheck::EffeciveRightsForSID(list, sids::Users().ToBytes(), 0), 0x120089u);
  // A FR list passes a request for 0x1 and refuses 0x2, which lies outside FR.
  EXPECT_EQ(check_.CheckSecurityDescriptor(list, 0x1, "", "", ""), 0x1u);
  EXPECT_EQ(check_.CheckSecurityDescriptor(list, 0x2, "", "", ""), 0u);
  EXPECT_EQ(vlmSecurityDescriptor::FormatSecurityDescriptor(
                vlmSecurityDescriptor::UnFormatSecurityDescriptor("D:(A;;GA;;;WD)")),
            "D:(A;;GA;;;WD)");
  // Unparsable SDDL yields empty bytes, not an error.
  EXPECT_EQ(vlmSecurityDescriptor::UnFormatSecurityDescriptor("nonsense"), "");
}

}  // namespace
}  // namespace velmora
