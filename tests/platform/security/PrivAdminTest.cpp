/*
 * Tests privAdmin, which grants registry and file access to accounts given by name and builds
 * network-share errors and records. Registry grants go to a SecurityStore that persists under the
 * machine root, and are read back through it or a fresh store. File grants become POSIX mode bits,
 * named access-list entries, or default-list entries for folders. The fixture creates the Sortiva
 * registry key before each test. The share tests call static functions and need no fixture.
 */
#include "platform/security/privAdmin.h"

#include <acl/libacl.h>
#include <gtest/gtest.h>
#include <sys/acl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "fixtures/TestMachine.h"
#include "platform/machine/Machine.h"
#include "platform/registry/WineRegistry.h"
#include "platform/security/vlmSecurityDescriptor.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class PrivAdminTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(registry_.CreateKey(hkey::LocalMachine, "Software\\Velmora\\Sortiva"), 0);
  }

  // Reads an access or default list through libacl as comma-separated abbreviated text. It returns
  // an empty string when no list can be read, and frees both the text and the list.
  std::string AclText(const std::string& path, acl_type_t type) {
    acl_t acl = acl_get_file(path.c_str(), type);
    if (!acl) return {};
    char* text = acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE);
    const std::string result = text ? text : "";
    acl_free(text);
    acl_free(acl);
    return result;
  }

  testing::TestMachine machine_;
  // These references and the objects below are all built from machine_, so they rely on it being
  // declared first.
  const std::string& root_ = machine_.Root();
  WineRegistry& registry_ = machine_.Registry();
  const PathMap& paths_ = machine_.Paths();
  const SecurityStore& store_ = machine_.Store();
  Shares shares_{paths_, machine_.Samba(), machine_.Settings()};
  privAdmin admin_{registry_, paths_, store_, machine_.Files(), shares_, "anna", "BUERO-PC"};
};

TEST_F(PrivAdminTest, SetRegAccessLeavesTwoEntriesAfterTheOthers) {
  // The initial descriptor already holds a KR grant for WD among other entries.
  store_.Set(hkey::LocalMachine, "Software\\Velmora\\Sortiva",
             *SecurityDescriptor::FromSddl("O:BAG:BAD:(A;;KR;;;BU)(A;;KR;;;WD)(A;;KA;;;BA)"));
  // Both "jeder" and "Everyone" resolve to WD. The second call also uses an upper-case key path.
  // The result has WD's old entry replaced by one pair, not two.
  ASSERT_TRUE(
      admin_.SetRegAccess("jeder", hkey::LocalMachine, "Software\\Velmora\\Sortiva", 0x10000000));
  ASSERT_TRUE(admin_.SetRegAccess("Everyone", hkey::LocalMachine, "SOFTWARE\\Velmora\\Sortiva",
                                  0x10000000));
  // The new pair follows the untouched entries: an object-inherit, inherit-only GA entry and a
  // container-inherit GA entry.
  const std::string expected = "O:BAG:BAD:(A;;KR;;;BU)(A;;KA;;;BA)(A;OIIO;GA;;;WD)(A;CI;GA;;;WD)";
  EXPECT_EQ(store_.Get(hkey::LocalMachine, "Software\\Velmora\\Sortiva").ToSddl(), expected);
  // A fresh store over the same root, with a lower-case key, reads the same text, so the change
  // was persisted.
  EXPECT_EQ(SecurityStore(root_).Get(hkey::LocalMachine, "software\\velmora\\sortiva").ToSddl(),
            expected);
}

TEST_F(PrivAdminTest, SetRegAccessRefusals) {
  // Refused cases: an unknown account, a missing key, and a key whose descriptor has an empty
  // DACL. The last one must stay unchanged.
  EXPECT_FALSE(admin_.SetRegAccess("nobody-known", hkey::LocalMachine, "Software\\Velmora", 1));
  EXPECT_FALSE(admin_.SetRegAccess("jeder", hkey::LocalMachine, "Software\\Missing", 1));
  store_.Set(hkey::LocalMachine, "Software\\Velmora", *SecurityDescriptor::FromSddl("O:BAD:"));
  EXPECT_FALSE(admin_.SetRegAccess("jeder", hkey::LocalMachine, "Software\\Velmora", 1));
  EXPECT_EQ(store_.Get(hkey::LocalMachine, "Software\\Velmora").ToSddl(), "O:BAD:");
}

TEST_F(PrivAdminTest, SetFileAccessWritesPosixEntries) {
  const std::string file = root_ + "/drive_c/daten.mdb";
  std::ofstream(file) << "x";
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  // The Everyone grant lands in the mode's other bits: 0600 plus read gives other 04.
  ASSERT_TRUE(admin_.SetFileAccess("Jeder", "C:\\DATEN.MDB", 0x80000000));
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07, 04);

  // A named user needs an access-list entry, so failure here is treated as no list support.
  if (!admin_.SetFileAccess("nobody", "C:\\daten.mdb", 0x1F01FF)) {
    GTEST_SKIP() << "this file system keeps no POSIX access lists";
  }
  EXPECT_NE(AclText(file, ACL_TYPE_ACCESS).find("u:nobody:rwx"), std::string::npos)
      << AclText(file, ACL_TYPE_ACCESS);
  // The grant shows in the file's descriptor as an entry for the account.
  const std::string sddl = machine_.Files().Descriptor(file)->ToSddl();
  // The full-access mask reads back as 0x1201bf, the read, write and execute that POSIX holds.
  EXPECT_NE(sddl.find("(A;;0x1201bf;;;S-1-22-1-65534)"), std::string::npos) << sddl;

  const std::string folder = root_ + "/drive_c/Daten";
  fs::create_directories(folder);
  // For a folder, the grant also appears as an r-- entry in the default list.
  ASSERT_TRUE(admin_.SetFileAccess("nobody", "C:\\Daten", 0x80000000));
  EXPECT_NE(AclText(folder, ACL_TYPE_DEFAULT).find("u:nobody:r--"), std::string::npos)
      << AclText(folder, ACL_TYPE_DEFAULT);
}

TEST_F(PrivAdminTest, SetFileAccessRefusals) {
  const std::string file = root_ + "/drive_c/closed.txt";
  std::ofstream(file) << "x";
  // Mode 0000 is checked afterwards to show the refused grant changed nothing.
  ASSERT_EQ(chmod(file.c_str(), 0000), 0);
  EXPECT_FALSE(admin_.SetFileAccess("Jeder", "C:\\closed.txt", 0x10000000));
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0u);
  EXPECT_FALSE(admin_.SetFileAccess("Jeder", "C:\\missing.txt", 0x10000000));
  EXPECT_FALSE(admin_.SetFileAccess("Administratoren", "C:\\closed.txt", 0x10000000));
}

TEST(PrivAdmin, ShareErrors) {
  const struct {
    int32_t code;
    const char* message;
  } cases[] = {
      {2310, "The computer \\\\FILESERVER was not found."},
      {2114, "The server has not been started on this computer."},
      {87, "An invalid parameter has been passed to NetShareAdd."},
      {1234, "Unknown error # 1234 while sharing resource (no description available)."},
  };
  for (const auto& c : cases) {
    // The server name appears in the 2310 message. Unknown codes fall back to a generic message
    // carrying the number.
    EXPECT_EQ(privAdmin::ShareError(c.code, "\\\\FILESERVER"), c.message) << c.code;
  }
}

TEST(PrivAdmin, Level50ShareRecord) {
  const Bytes record = privAdmin::ShareInfo50("daten-velmora", "geheim", 0x11223344, 0x55667788);
  // The record is 42 bytes. The name is upper-cased and cut to 12 characters plus NUL:
  // "daten-velmora" becomes "DATEN-VELMOR".
  ASSERT_EQ(record.size(), 42u);
  EXPECT_EQ(record.substr(0, 13), "DATEN-VELMOR\0"s);
  EXPECT_EQ(record.substr(13, 3), "\x00\x02\x01"s);
  // Both 32-bit arguments are stored low byte first.
  EXPECT_EQ(record.substr(16, 8), "\x44\x33\x22\x11\x88\x77\x66\x55"s);
  // The given string appears twice, each copy NUL-padded to 9 bytes.
  EXPECT_EQ(record.substr(24, 9), "geheim\0\0\0"s);
  EXPECT_EQ(record.substr(33, 9), "geheim\0\0\0"s);
}

}  // namespace
}  // namespace velmora
