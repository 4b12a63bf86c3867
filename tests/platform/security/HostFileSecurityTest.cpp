/*
 * Tests how host files translate between SDDL security descriptors and POSIX modes and access
 * lists. The fixture creates a file through the test machine and gives it mode 0640 and a minimal
 * access list. Each test is skipped when the file system refuses that list. The tests read
 * descriptors back as SDDL, apply descriptors and compare the resulting access lists, and check
 * that descriptors POSIX cannot represent are refused without changes. They also run the same path
 * through vlmSecurityDescriptor, using drive-letter paths and binary descriptors.
 */
#include "platform/security/HostFileSecurity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "fixtures/TestMachine.h"
#include "platform/security/vlmSecurityDescriptor.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Tag = AclEntry::Tag;

// Host user id used for named access-list entries; the expected strings show it as the SID
// S-1-22-1-65534.
constexpr uint32_t kNobody = 65534;

class HostFileSecurityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_.File("daten.mdb", "x");
    fs::create_directories(Folder());
    ASSERT_EQ(chmod(File().c_str(), 0640), 0);
    // A failure here is taken to mean the file system has no access lists, so every test in the
    // fixture is skipped rather than failing.
    if (!posix_.SetAccessList(File(), false,
                              {{Tag::Owner, 0, 6}, {Tag::OwningGroup, 0, 4}, {Tag::Other, 0, 0}})) {
      GTEST_SKIP() << "this file system keeps no POSIX access lists";
    }
  }

  std::string File() const { return machine_.Host("daten.mdb"); }
  std::string Folder() const { return machine_.Host("Daten"); }
  std::string Sddl(const std::string& path) const {
    const auto descriptor = files_.Descriptor(path);
    return descriptor ? descriptor->ToSddl() : "<none>";
  }
  // The expected owner SID is derived from the effective uid, because the fixture's file is
  // created by this process.
  std::string Owner() const { return files_.UserSid(geteuid()).ToSddl(); }
  // Maps the file's actual gid through Sid::HostGroup, so the expected group matches whatever
  // group the file system assigned.
  std::string Group() const {
    struct stat info {};
    stat(File().c_str(), &info);
    return Sid::HostGroup(info.st_gid).ToSddl();
  }

  // files_ and posix_ below are references bound from machine_, so machine_ must stay declared
  // before them because members initialise in declaration order.
  testing::TestMachine machine_;
  const HostFileSecurity& files_ = machine_.Files();
  const PosixAccess& posix_ = files_.Posix();
};

// With an access list the mode's group bits are its mask: the owning group's own entry,
// limited by the mask, is what the group may do.
TEST_F(HostFileSecurityTest, GroupRightsComeFromTheAccessListWithinItsMask) {
  // The mask is 7, so nothing is cut: the owning group's 4 stays FR and nobody's 7 becomes
  // 0x1201bf. The owner's 6 (rw) shows as 0x12019f.
  ASSERT_TRUE(posix_.SetAccessList(File(), false,
                                   {{Tag::Owner, 0, 6},
                                    {Tag::OwningGroup, 0, 4},
                                    {Tag::User, kNobody, 7},
                                    {Tag::Mask, 0, 7},
                                    {Tag::Other, 0, 0}}));
  EXPECT_EQ(Sddl(File()), "O:" + Owner() + "G:" + Group() + "D:(A;;0x12019f;;;" + Owner() +
                              ")(A;;FR;;;" + Group() + ")(A;;0x1201bf;;;S-1-22-1-65534)");
  // The mask is now 4. The owning group's 6 and nobody's 7 are both limited to 4, so both read
  // back as FR.
  ASSERT_TRUE(posix_.SetAccessList(File(), false,
                                   {{Tag::Owner, 0, 6},
                                    {Tag::OwningGroup, 0, 6},
                                    {Tag::User, kNobody, 7},
                                    {Tag::Mask, 0, 4},
                                    {Tag::Other, 0, 0}}));
  EXPECT_EQ(Sddl(File()), "O:" + Owner() + "G:" + Group() + "D:(A;;0x12019f;;;" + Owner() +
                              ")(A;;FR;;;" + Group() + ")(A;;FR;;;S-1-22-1-65534)");
}

TEST_F(HostFileSecurityTest, DescriptorsBecomeOwnerGroupAndAccessList) {
  // The descriptor gives the owner FA, Everyone (WD) FR and nobody FR, with no entry for the
  // owning group.
  const std::string sddl = "O:" + Owner() + "G:" + Group() + "D:(A;;FA;;;" + Owner() +
                           ")(A;;FR;;;WD)(A;;FR;;;S-1-22-1-65534)";
  ASSERT_TRUE(files_.Apply(File(), *SecurityDescriptor::FromSddl(sddl)));
  // The owner gets 7 and nobody gets 4. The owning group gets 0 because it has no entry. The mask
  // is 4, covering the group-class entries 4 and 0. Everyone's FR becomes the other entry 4.
  EXPECT_EQ(posix_.AccessList(File(), false), (AclEntries{{Tag::Owner, 0, 7},
                                                          {Tag::User, kNobody, 4},
                                                          {Tag::OwningGroup, 0, 0},
                                                          {Tag::Mask, 0, 4},
                                                          {Tag::Other, 0, 4}}));
  // Full access comes back as read, write and execute: all POSIX has.
  EXPECT_EQ(Sddl(File()), "O:" + Owner() + "G:" + Group() + "D:(A;;0x1201bf;;;" + Owner() +
                              ")(A;;FR;;;WD)(A;;FR;;;S-1-22-1-65534)");

  // Inheritable entries of a folder become its default list.
  fs::create_directories(Folder());
  // The OICIIO entry is inherit-only, so it must not grant anything on the folder itself.
  ASSERT_TRUE(files_.Apply(
      Folder(), *SecurityDescriptor::FromSddl("D:(A;;FA;;;" + Owner() + ")(A;OICIIO;FR;;;WD)")));
  // In the folder's own list only the owner's 7 survives.
  EXPECT_EQ(posix_.AccessList(Folder(), false),
            (AclEntries{{Tag::Owner, 0, 7}, {Tag::OwningGroup, 0, 0}, {Tag::Other, 0, 0}}));
  // Passing true reads the default list, which carries Everyone's inherited read as other 4.
  EXPECT_EQ(posix_.AccessList(Folder(), true),
            (AclEntries{{Tag::Owner, 0, 0}, {Tag::OwningGroup, 0, 0}, {Tag::Other, 0, 4}}));
}

// What POSIX cannot hold changes nothing: deny entries, accounts without a host counterpart.
TEST_F(HostFileSecurityTest, DescriptorsPosixCannotHoldChangeNothing) {
  // Snapshot taken once; every refused case must leave the list exactly as it was.
  const auto before = posix_.AccessList(File(), false);
  // The cases are a deny entry, a grant to BA, BA as owner and BU as group.
  for (const std::string sddl : {"D:(A;;FA;;;WD)(D;;FW;;;S-1-22-1-65534)", "D:(A;;FA;;;BA)",
                                 "O:BAD:(A;;FA;;;WD)", "G:BUD:(A;;FA;;;WD)"}) {
    // Streaming the SDDL labels any failure with the case that caused it.
    EXPECT_FALSE(files_.Apply(File(), *SecurityDescriptor::FromSddl(sddl))) << sddl;
    EXPECT_EQ(posix_.AccessList(File(), false), before) << sddl;
  }
}

// The same through the descriptor class, in the machine's paths and binary descriptors.
TEST_F(HostFileSecurityTest, SecurityDescriptorFromFileWrites) {
  const vlmSecurityDescriptor descriptors(machine_.Registry(), machine_.Paths(), machine_.Store(),
                                          files_, machine_.Login());
  // Converts SDDL text to the binary form that SecurityDescriptorFromFile takes.
  const Bytes readable = vlmSecurityDescriptor::UnFormatSecurityDescriptor(
      "D:(A;;FA;;;" + Owner() + ")(A;;FR;;;S-1-22-1-65534)");
  // The upper-case path still reaches daten.mdb, so drive paths resolve case-insensitively.
  ASSERT_TRUE(descriptors.SecurityDescriptorFromFile("C:\\DATEN.MDB", readable));
  EXPECT_NE(vlmSecurityDescriptor::FormatSecurityDescriptor(
                descriptors.SecurityDescriptorFromFile("C:\\daten.mdb"))
                .find("(A;;FR;;;S-1-22-1-65534)"),
            std::string::npos);
  // A path with no host file is refused.
  EXPECT_FALSE(descriptors.SecurityDescriptorFromFile("C:\\missing.mdb", readable));
  // Bytes that are not a descriptor are refused.
  EXPECT_FALSE(descriptors.SecurityDescriptorFromFile("C:\\daten.mdb", "garbage"));
  // Giving a file to another user needs root, so the ownership check runs only for euid 0.
  if (geteuid() != 0) return;
  ASSERT_TRUE(descriptors.SecurityDescriptorFromFile(
      "C:\\daten.mdb", vlmSecurityDescriptor::UnFormatSecurityDescriptor("O:S-1-22-1-65534")));
  struct stat info {};
  ASSERT_EQ(stat(File().c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
}

}  // namespace
}  // namespace velmora
