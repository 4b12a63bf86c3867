/*
 * Tests vlmSysInfo and several modMain helpers against a TestMachine with a comma decimal
 * separator and a FixedFacts host whose fields the tests change between calls. The info object
 * answers names, folders, memory and free space from those facts and from the machine's registry
 * and path map. Some answers are fixed once, while others follow later changes to the facts, and
 * the tests pin which is which. One test uses the real host and compares its figures with statvfs
 * and the host's own memory report.
 */
#include "platform/machine/vlmSysInfo.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include "codec/CodePage.h"
#include "fixtures/TestMachine.h"
#include "platform/host/modMainMemory.h"
#include "platform/machine/Machine.h"
#include "platform/machine/MachineSettings.h"
#include "platform/registry/WineRegistry.h"
#include "platform/registry/modMainRegistry.h"
#include "support/FixedFacts.h"
#include "support/RealHost.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using namespace std::string_literals;

// REG_SZ data as the registry holds it: UTF-16LE text plus a two-byte terminator.
Bytes Sz(const std::string& text) {
  return CodePage::Utf8ToUtf16Le(text) + "\0\0"s;
}

class SysInfoTest : public ::testing::Test {
 protected:
  // Only the decimal separator is set, so sizes print as "24,00 GByte".
  static RegionalSettings German() {
    RegionalSettings german;
    german.decimal = ",";
    return german;
  }

  void Put(int32_t root, const std::string& path, const std::string& name, uint32_t type,
           const Bytes& data) {
    ASSERT_EQ(registry_.CreateKey(root, path), 0);
    ASSERT_EQ(registry_.SetValue(root, path, name, type, data), 0);
  }

  // The machine's user is anna. registry_ and paths_ refer into machine_, so they must stay
  // declared after it.
  testing::TestMachine machine_{"anna", German()};
  WineRegistry& registry_ = machine_.Registry();
  const PathMap& paths_ = machine_.Paths();
  FixedFacts facts_;
};

TEST_F(SysInfoTest, NamesAndFolders) {
  vlmSysInfo info(facts_, registry_, paths_);
  EXPECT_EQ(info.ComputerName(), "BUERO-PC");
  EXPECT_EQ(info.ComputerUser(), "anna");
  // Without the flag, ComputerUser keeps the machine's user after facts_.user changes; passing
  // true reads the host's current user.
  facts_.user = "bert";
  EXPECT_EQ(info.ComputerUser(), "anna");
  EXPECT_EQ(info.ComputerUser(true), "bert");
  EXPECT_EQ(info.WindowsDirectory(), "C:\\windows");
  EXPECT_EQ(info.WindowsSystemDirectory(), "C:\\windows\\system32");
  EXPECT_EQ(info.WindowsTempPath(), "C:\\users\\anna\\Temp\\");
  // Type 2 is REG_EXPAND_SZ. The plain temp path ignores the new TEMP value, while the true form
  // expands %USERPROFILE% for bert and adds a trailing backslash.
  Put(hkey::CurrentUser, "Environment", "TEMP", 2, Sz("%USERPROFILE%\\AppData\\Local\\Temp"));
  EXPECT_EQ(info.WindowsTempPath(), "C:\\users\\anna\\Temp\\");
  EXPECT_EQ(info.WindowsTempPath(true), "C:\\users\\bert\\AppData\\Local\\Temp\\");
  facts_.host = "averyveryverylongname";
  // The host name is cut to 15 characters and upper-cased.
  EXPECT_EQ(modMain::LocalMachineName(facts_), "AVERYVERYVERYLO");
  EXPECT_EQ(modMain::CurrentUser(facts_), "bert");
}

// A machine of 24 GiB shows 24 GiB, not the 4 GiB a 32-bit field could hold.
TEST_F(SysInfoTest, MemoryInFull) {
  // Memory load is the used share of physical memory: (24 − 6) / 24 = 75 percent. The total page
  // file here equals total physical plus the third field, 24 + 2 = 26 GiB. Available virtual is
  // 0x7FFE0000 minus the fifth field.
  facts_.memory = MemoryFacts{24ull << 30, 6ull << 30, 2ull << 30, 1ull << 30, 100ull << 20};
  vlmSysInfo info(facts_, registry_, paths_);
  EXPECT_EQ(info.Memory(vlmSysInfo::RecordSize), 32u);
  EXPECT_EQ(info.Memory(vlmSysInfo::MemoryLoad), 75u);
  EXPECT_EQ(info.Memory(vlmSysInfo::TotalPhysical), 24ull << 30);
  EXPECT_EQ(info.Memory(vlmSysInfo::AvailablePhysical), 6ull << 30);
  EXPECT_EQ(info.Memory(vlmSysInfo::TotalPageFile), 26ull << 30);
  EXPECT_EQ(info.MemoryStr(vlmSysInfo::TotalPhysical), "24,00 GByte");
  EXPECT_EQ(info.Memory(vlmSysInfo::TotalVirtual), 0x7FFE0000u);
  EXPECT_EQ(info.Memory(vlmSysInfo::AvailableVirtual), 0x7FFE0000u - (100u << 20));
  // An index that names no field answers like AvailableVirtual.
  EXPECT_EQ(info.Memory(99), info.Memory(vlmSysInfo::AvailableVirtual));
  // Memory reads the facts on each call, so new figures show without a new info object.
  facts_.memory = MemoryFacts{3ull << 30, 1536ull << 20, 0, 0, 0};
  EXPECT_EQ(info.Memory(vlmSysInfo::TotalPhysical), 3u << 30);
  EXPECT_EQ(info.Memory(vlmSysInfo::AvailablePhysical), 1536u << 20);
  EXPECT_EQ(info.MemoryStr(vlmSysInfo::AvailablePhysical), "1,50 GByte");
  // With no memory facts at all, totals read as 0.
  facts_.memory.reset();
  EXPECT_EQ(info.Memory(vlmSysInfo::TotalPhysical), 0u);
}

TEST_F(SysInfoTest, ReadableSizesWithTheMachinesSeparator) {
  vlmSysInfo info(facts_, registry_, paths_);
  // 900 bytes stay whole bytes, while 1000 already becomes 1000 / 1024 = 0,98 kByte. Larger sizes
  // are divided by 1024 up to TByte at most, with two decimals, so 2^60 bytes prints as 1048576,00
  // TByte.
  const struct {
    uint64_t bytes;
    const char* text;
  } cases[] = {
      {512, "512 Byte"},    {900, "900 Byte"},          {1000, "0,98 kByte"},
      {1536, "1,50 kByte"}, {1ull << 40, "1,00 TByte"}, {1ull << 60, "1048576,00 TByte"},
  };
  for (const auto& c : cases) {
    facts_.free = c.bytes;
    EXPECT_EQ(info.DriveSpaceFreeStr("C"), c.text) << c.bytes;
  }
  facts_.free = 7;
  // The drive is matched by its first letter in either case, and a full path works too; an unknown
  // letter or empty text gives 0.
  EXPECT_EQ(info.DriveSpaceFree("c"), 7u);
  EXPECT_EQ(info.DriveSpaceFree("C:\\Windows"), 7u);
  EXPECT_EQ(info.DriveSpaceFree("Q"), 0u);
  EXPECT_EQ(info.DriveSpaceFree(""), 0u);
}

TEST_F(SysInfoTest, HostFiguresAgreeWithTheHost) {
  // Real host figures change between reads, so they are compared loosely or only for consistency.
  const std::unique_ptr<SystemFacts> facts = testing::RealHost::Facts();
  const SystemFacts& host = *facts;
  vlmSysInfo info(host, registry_, paths_);
  struct statvfs disk {};
  ASSERT_EQ(statvfs((machine_.Root() + "/drive_c").c_str(), &disk), 0);
  // statvfs gives the space free to unprivileged users as f_bavail blocks of f_frsize bytes; the
  // 64 MiB tolerance absorbs writes made between the two reads.
  const double expected = static_cast<double>(disk.f_bavail) * disk.f_frsize;
  EXPECT_NEAR(static_cast<double>(info.DriveSpaceFree("C")), expected, 64.0 * 1024 * 1024);
  const auto memory = host.Memory();
  ASSERT_TRUE(memory);
  EXPECT_GT(memory->total, 0u);
  EXPECT_LE(memory->available, memory->total);
  EXPECT_EQ(info.Memory(vlmSysInfo::TotalPhysical), memory->total);
  EXPECT_FALSE(host.HostName().empty());
  EXPECT_FALSE(host.UserName().empty());
}

// Each machine answers for itself, once: the first answer stays while its registry lives.
TEST(IsWinNT, CachedPerRegistry) {
  testing::TestMachine nt;
  testing::TestMachine nine;
  nine.Text(hkey::CurrentUser, "Software\\Wine", "Version", "win98");
  EXPECT_TRUE(modMain::IsWinNT(nt.Registry()));
  EXPECT_FALSE(modMain::IsWinNT(nine.Registry()));
  // Changing the version to win10 does not change the answer for the same registry object. A new
  // WineRegistry over the same root reads it afresh and sees NT.
  nine.Text(hkey::CurrentUser, "Software\\Wine", "Version", "win10");
  EXPECT_FALSE(modMain::IsWinNT(nine.Registry()));
  WineRegistry again(nine.Root());
  EXPECT_TRUE(modMain::IsWinNT(again));
}

TEST_F(SysInfoTest, WindowsVersionAndRegionalSettings) {
  // Here the machine reads as Windows 10 build 19045 on platform 2. A WinXP setting gives 5.1 with
  // Service Pack 3, and win98 gives platform 1.
  const WindowsVersion ten = MachineSettings::Version(registry_);
  EXPECT_EQ(ten.platformId, 2u);
  EXPECT_EQ(ten.major, 10u);
  EXPECT_EQ(ten.minor, 0u);
  EXPECT_EQ(ten.build, 19045u);
  EXPECT_TRUE(modMain::IsWinNT(registry_));

  Put(hkey::CurrentUser, "Software\\Wine", "Version", 1, Sz("WinXP"));
  const WindowsVersion xp = MachineSettings::Version(registry_);
  EXPECT_EQ(xp.major, 5u);
  EXPECT_EQ(xp.minor, 1u);
  EXPECT_EQ(xp.servicePack, "Service Pack 3");
  Put(hkey::CurrentUser, "Software\\Wine", "Version", 1, Sz("win98"));
  EXPECT_EQ(MachineSettings::Version(registry_).platformId, 1u);

  // The comma separator this machine was built with is read back from its registry, next to the
  // M/d/yyyy short date.
  EXPECT_EQ(MachineSettings::Regional(registry_).decimal, ",");
  EXPECT_EQ(MachineSettings::Regional(registry_).shortDate, "M/d/yyyy");
}

TEST_F(SysInfoTest, SecurityZoneSettings) {
  const std::string zone3 =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\3";
  // Zone 3 settings are stored as DWORD (type 4) or as string (type 1). 1406 is found although
  // only the local-machine hive holds it. A value outside the known ones gives the unknown label,
  // and 0x1A00, which has no value, reads as allowed.
  Put(hkey::CurrentUser, zone3, "1400", 4, "\x03\0\0\0"s);
  Put(hkey::CurrentUser, zone3, "1402", 1, Sz("&H10000"));
  Put(hkey::LocalMachine, zone3, "1406", 4, "\x01\0\0\0"s);
  Put(hkey::CurrentUser, zone3, "1607", 4, "\0\0\x80\0"s);
  Put(hkey::CurrentUser, zone3, "1C00", 1, Sz("42"));
  const struct {
    int32_t setting;
    const char* label;
  } cases[] = {
      {0x1400, "prohibits : "},   {0x1402, "High safety "}, {0x1406, "prompt    : "},
      {0x1607, "Custom safety "}, {0x1C00, "[unknown] : "}, {0x1A00, "allowed   : "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(modMain::IESecSetting(registry_, hkey::CurrentUser, c.setting, 3), c.label)
        << std::hex << c.setting;
  }
}

TEST(MemoryReaders, ReadWhatAnAddressHolds) {
  const uint32_t word = 0x12345678;
  // PointerToDWord reads four bytes at the address. The string readers turn UTF-16 or ANSI text
  // into UTF-8 and give empty text for a null pointer.
  EXPECT_EQ(modMain::PointerToDWord(&word), 0x12345678u);
  EXPECT_EQ(modMain::PointerToStringW(u"Gr\u00FC\u00DFe"), "Grüße");
  EXPECT_EQ(modMain::GetPointerToByteStringW(u"x"), "x");
  EXPECT_EQ(modMain::PointerToStringW(nullptr), "");
  const char* ansi = "K\xE4se";
  EXPECT_EQ(modMain::PointerToStringA(ansi), "Käse");
  const char* none = nullptr;
  EXPECT_EQ(modMain::PointerToStringA(none), "");
}

TEST_F(SysInfoTest, FileOfAComClass) {
  // The ProgID is followed through CurVer to the versioned ProgID, then through its CLSID to the
  // InprocServer32 path. A ProgID with its own CLSID needs no CurVer, lookup ignores case, and an
  // unknown ProgID gives empty text.
  Put(hkey::ClassesRoot, "KR32.Data\\CurVer", "", 1, Sz("KR32.Data.2"));
  Put(hkey::ClassesRoot, "KR32.Data.2\\CLSID", "", 1, Sz("{0123}"));
  Put(hkey::ClassesRoot, "CLSID\\{0123}\\InprocServer32", "", 1, Sz("C:\\Velmora\\kr32.dll"));
  Put(hkey::ClassesRoot, "Plain.Class\\CLSID", "", 1, Sz("{0123}"));
  EXPECT_EQ(modMain::FileByProgID(registry_, "KR32.Data"), "C:\\Velmora\\kr32.dll");
  EXPECT_EQ(modMain::FileByProgID(registry_, "plain.class"), "C:\\Velmora\\kr32.dll");
  EXPECT_EQ(modMain::FileByProgID(registry_, "Missing.Class"), "");
}

}  // namespace
}  // namespace velmora
