/*
 * Exercises the security model's value types and its access check. Sids go between text, SDDL
 * alias and binary form, and descriptors between SDDL and binary. AccessCheck::Check and
 * EffectiveRights evaluate parsed descriptors against tokens and SIDs. LookupAccountName resolves
 * localized, prefixed and host account names through a HostAccounts implementation.
 */
#include "platform/security/SecurityDescriptor.h"

#include <gtest/gtest.h>

#include "platform/security/AccessCheck.h"

namespace velmora {
namespace {

using namespace std::string_literals;

TEST(Sid, TextAndBinaryForms) {
  const struct {
    const char* text;
    std::string sddl;
    Bytes bytes;
  } cases[] = {
      {"S-1-1-0", "WD", "\x01\x01\0\0\0\0\0\x01\0\0\0\0"s},
      {"S-1-5-32-544", "BA", "\x01\x02\0\0\0\0\0\x05\x20\0\0\0\x20\x02\0\0"s},
      {"S-1-5-21-0-0-0-1000", "S-1-5-21-0-0-0-1000",
       "\x01\x05\0\0\0\0\0\x05\x15\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\xe8\x03\0\0"s},
  };
  // Each case must survive every conversion both ways: text, alias, bytes, and parsing the alias
  // back, all yielding the same Sid.
  for (const auto& c : cases) {
    const auto sid = Sid::Parse(c.text);
    ASSERT_TRUE(sid) << c.text;
    EXPECT_EQ(sid->ToString(), c.text);
    EXPECT_EQ(sid->ToSddl(), c.sddl);
    EXPECT_EQ(sid->ToBytes(), c.bytes);
    EXPECT_EQ(Sid::FromBytes(c.bytes), sid);
    EXPECT_EQ(Sid::Parse(c.sddl), sid);
  }
  // The rejected inputs are empty or truncated text, a revision other than 1, a non-numeric part,
  // sixteen sub-authorities, and authority or sub-authority values too large for their binary
  // fields.
  for (const char* bad : {"", "S-1", "S-1-", "S-2-5", "S-1-5-x", "S-1-281474976710656",
                          "S-1-5-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15-16", "S-1-5-4294967296"}) {
    EXPECT_FALSE(Sid::Parse(bad)) << bad;
  }
  // The BA encoding cut short must fail rather than read past the end.
  EXPECT_FALSE(Sid::FromBytes("\x01\x02\0\0\0\0\0\x05\x20\0\0"s));
  // The WD encoding with its first byte changed must be rejected.
  EXPECT_FALSE(Sid::FromBytes("\x02\x01\0\0\0\0\0\x01\0\0\0\0"s));
}

TEST(SecurityDescriptor, SddlRoundTrips) {
  const struct {
    const char* input;
    const char* output;
  } cases[] = {
      {"D:(A;;GA;;;WD)", "D:(A;;GA;;;WD)"},
      {"O:BAG:SYD:PAI(A;OICI;FA;;;BA)(A;OICIID;0x1200a9;;;BU)(D;;WD;;;AU)",
       "O:BAG:SYD:PAI(A;OICI;FA;;;BA)(A;OICIID;0x1200a9;;;BU)(D;;WD;;;AU)"},
      {"O:S-1-5-21-0-0-0-1000D:(A;;KR;;;S-1-5-21-0-0-0-1000)",
       "O:S-1-5-21-0-0-0-1000D:(A;;KR;;;S-1-5-21-0-0-0-1000)"},
      {"D:(A;;RCWD;;;WD)", "D:(A;;RCWD;;;WD)"},
      {"D:(A;;0x1F01FF;;;WD)", "D:(A;;FA;;;WD)"},
      {"D:NO_ACCESS_CONTROL", "D:NO_ACCESS_CONTROL"},
      {"O:SOG:BA", "O:SOG:BA"},
      {"D:", "D:"},
  };
  // Each input must print as the expected SDDL, and reparsing that text must give an equal
  // descriptor. A binary round trip must print the same SDDL, so both encoders stay lossless.
  for (const auto& c : cases) {
    const auto descriptor = SecurityDescriptor::FromSddl(c.input);
    ASSERT_TRUE(descriptor) << c.input;
    EXPECT_EQ(descriptor->ToSddl(), c.output) << c.input;
    const auto again = SecurityDescriptor::FromSddl(descriptor->ToSddl());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *descriptor) << c.input;
    const auto binary = SecurityDescriptor::FromBytes(descriptor->ToBytes());
    ASSERT_TRUE(binary) << c.input;
    EXPECT_EQ(binary->ToSddl(), descriptor->ToSddl()) << c.input;
  }
  // A present but null list and a missing list are not the same descriptor.
  const auto null = SecurityDescriptor::FromSddl("D:NO_ACCESS_CONTROL");
  const auto missing = SecurityDescriptor::FromSddl("O:SO");
  ASSERT_TRUE(null && missing);
  // Both descriptors have no DACL object, so only the kDaclPresent control bit tells them apart.
  EXPECT_FALSE(null->dacl);
  EXPECT_TRUE(null->control & SecurityDescriptor::kDaclPresent);
  EXPECT_FALSE(missing->dacl);
  EXPECT_FALSE(missing->control & SecurityDescriptor::kDaclPresent);
  // The rejected inputs are an unknown section letter, an unknown alias, an empty trustee, an
  // unknown entry type, an unknown flag, an unclosed entry, bad hex rights, and a non-empty
  // object-type field.
  for (const char* bad : {"X:BA", "O:ZZ", "D:(A;;GA;;;)", "D:(Q;;GA;;;WD)", "D:(A;XX;GA;;;WD)",
                          "D:(A;;GA;;;WD", "D:(A;;0xZZ;;;WD)", "D:(A;;GA;guid;;WD)"}) {
    EXPECT_FALSE(SecurityDescriptor::FromSddl(bad)) << bad;
  }
}

TEST(SecurityDescriptor, BinaryLayout) {
  const auto descriptor = SecurityDescriptor::FromSddl("O:BAD:(A;;GA;;;WD)");
  ASSERT_TRUE(descriptor);
  const Bytes bytes = descriptor->ToBytes();
  // Header: revision 1, control self-relative and DACL present; DACL right after the header.
  EXPECT_EQ(bytes.substr(0, 4), "\x01\x00\x04\x80"s);
  EXPECT_EQ(bytes.substr(16, 4), "\x14\0\0\0"s);
  EXPECT_EQ(bytes.substr(20, 8), "\x02\0\x1c\0\x01\0\0\0"s);
  EXPECT_EQ(bytes.substr(28, 8), "\x00\x00\x14\x00\x00\x00\x00\x10"s);
  // No proper prefix of the encoding may parse into the original descriptor, so truncation at any
  // byte is detected.
  for (size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_FALSE(SecurityDescriptor::FromBytes(bytes.substr(0, length)) &&
                 SecurityDescriptor::FromBytes(bytes.substr(0, length)) == descriptor)
        << length;
  }
}

TEST(AccessCheck, DenyBeforeAllowInListOrder) {
  const AccessToken user = AccessToken::MachineUser(false);
  const AccessToken admin = AccessToken::MachineUser(true);
  const struct {
    const char* sddl;
    const AccessToken& token;
    uint32_t desired;
    uint32_t granted;
  } cases[] = {
      {"D:(A;;GA;;;WD)", user, 0x20000, 0x20000},
      {"D:(A;;GR;;;BU)", user, 0x2, 0},
      {"D:(A;;GR;;;BU)", user, 0x120089, 0x120089},
      {"D:(A;;GR;;;BU)", user, 0x80000000, 0x120089},
      {"D:(D;;WD;;;WD)(A;;GA;;;WD)", user, 0x40000, 0},
      {"D:(A;;GA;;;WD)(D;;WD;;;WD)", user, 0x40000, 0x40000},
      {"D:(A;;FA;;;BA)(A;;FR;;;BU)", admin, 0x2000000, 0x1F01FF},
      {"D:(A;;FA;;;BA)(A;;FR;;;BU)", user, 0x2000000, 0x120089},
      {"D:(A;IO;FA;;;WD)", user, 0x1, 0},
      {"D:", user, 0x1, 0},
      {"O:S-1-5-21-0-0-0-1000D:", user, 0x60000, 0x60000},
      {"D:NO_ACCESS_CONTROL", user, 0x2, 0x2},
  };
  // The cases show that entries apply in list order, so a deny placed before an allow removes WD
  // (0x40000), while one placed after it does nothing. GR maps to 0x120089, and a request outside
  // that mask gets 0. MAXIMUM_ALLOWED (0x2000000) returns everything that applies: FA for the
  // admin token, FR for a plain user. Inherit-only entries and an empty DACL grant nothing. The
  // owner gets READ_CONTROL|WRITE_DAC (0x60000) even with an empty list, and NO_ACCESS_CONTROL
  // grants what is asked.
  for (const auto& c : cases) {
    const auto descriptor = SecurityDescriptor::FromSddl(c.sddl);
    ASSERT_TRUE(descriptor) << c.sddl;
    EXPECT_EQ(AccessCheck::Check(*descriptor, c.token, c.desired), c.granted)
        << c.sddl << " desired " << std::hex << c.desired;
  }
}

// Host accounts of a fixed machine: the user kurt (uid 1234) and the group buchhaltung (500).
class FixedAccounts : public HostAccounts {
 public:
  uint32_t CurrentUserId() const override { return 1000; }
  std::optional<uint32_t> UserId(const std::string& name) const override {
    return name == "kurt" ? std::optional<uint32_t>(1234) : std::nullopt;
  }
  std::optional<uint32_t> GroupId(const std::string& name) const override {
    return name == "buchhaltung" ? std::optional<uint32_t>(500) : std::nullopt;
  }
  std::vector<std::string> GroupNames(const std::string&) const override { return {}; }
};

TEST(AccessCheck, EffectiveRightsAndAccounts) {
  EXPECT_EQ(AccessCheck::EffectiveRights(*SecurityDescriptor::FromSddl("D:NO_ACCESS_CONTROL"),
                                         sids::Users()),
            0xFFFFFFFFu);
  // The rights are the union of the allow entries matching Users: FR (0x120089) from BU plus 0x2
  // through WD gives 0x12008B. The BA entry does not count, because only the Users SID is passed.
  EXPECT_EQ(
      AccessCheck::EffectiveRights(
          *SecurityDescriptor::FromSddl("D:(A;;FR;;;BU)(A;;0x2;;;WD)(A;;FA;;;BA)"), sids::Users()),
      0x12008Bu);
  const struct {
    const char* name;
    std::optional<Sid> sid;
  } cases[] = {
      {"Jeder", sids::Everyone()},
      {"EVERYONE", sids::Everyone()},
      {"Administratoren", sids::Administrators()},
      {"BUILTIN\\Benutzer", sids::Users()},
      {"authentifizierte benutzer", sids::AuthenticatedUsers()},
      {"Authenticated Users", sids::AuthenticatedUsers()},
      {"anna", sids::WineUser()},
      {"kurt", Sid::HostUser(1234)},
      {"VELMORA\\buchhaltung", Sid::HostGroup(500)},
      {"nobody-here", std::nullopt},
  };
  const FixedAccounts accounts;
  for (const auto& c : cases) {
    EXPECT_EQ(AccessCheck::LookupAccountName(c.name, "Anna", accounts), c.sid) << c.name;
  }
  // Host SIDs carry the id as their last part: S-1-22-1 for users, S-1-22-2 for groups. Each
  // accessor yields nothing for the other kind or for a non-host SID.
  EXPECT_EQ(Sid::Parse("S-1-22-1-1234")->HostUserId(), 1234u);
  EXPECT_EQ(Sid::Parse("S-1-22-2-500")->HostGroupId(), 500u);
  EXPECT_FALSE(Sid::Parse("S-1-22-2-500")->HostUserId());
  EXPECT_FALSE(sids::Users().HostGroupId());
}

}  // namespace
}  // namespace velmora
