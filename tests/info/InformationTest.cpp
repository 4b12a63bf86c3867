#include "info/clsInformation.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "codec/CodePage.h"
#include "fixtures/TestMachine.h"
#include "info/vlmUserAccountInfo.h"
#include "platform/app/AppObjects.h"
#include "report/ReportText.h"
#include "support/ErrorLogSandbox.h"
#include "support/FixedFacts.h"
#include "support/RealHost.h"
#include "support/ScriptedIcmp.h"
#include "support/ServicesRig.h"
#include "support/TestNamespaces.h"
#include "tools/PeImage.h"

namespace velmora {
namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

std::string Eq(size_t n) {
  return std::string(n, '=');
}

class FixedAdapters : public HostAdapters {
 public:
  std::optional<std::vector<AdapterRow>> Table() const override { return rows; }
  std::vector<AdapterRow> rows;
};

RegionalSettings German() {
  RegionalSettings german;
  german.localeName = "de-DE";
  german.decimal = ",";
  german.thousand = ".";
  german.shortDate = "dd.MM.yyyy";
  german.longDate = "dddd, d. MMMM yyyy";
  german.timeFormat = "HH:mm:ss";
  return german;
}

// A German machine with Samba and account settings of the test's own, a fixed clock, host
// facts and an ICMP service that answers from a script.
class InformationTest : public ::testing::Test {
 protected:
  InformationTest() {
    std::ofstream(machine_.Folder() + "/smb.conf") << "[global]\n  workgroup = BUERO\n";
    facts_.memory = MemoryFacts{512ull << 20, 256ull << 20, 1ull << 30, 1ull << 29, 4ull << 20};
    facts_.free = 3ull << 30;
    icmp_.names = {{"buero-pc", {198, 18, 0, 2}}, {"svwin.velmora.de", {198, 18, 0, 3}}};
    icmp_.hostName = "buero-pc";
  }

  clsInformation& Info() {
    if (!info_) {
      info_ = std::make_unique<clsInformation>(services_);
      info_->SetReport(&report_);
    }
    return *info_;
  }

  void Files(const std::string& samba, const std::string& kerberos) {
    std::ofstream(machine_.Folder() + "/smb.conf") << samba;
    std::ofstream(machine_.Folder() + "/krb5.conf") << kerberos;
  }

  testing::ErrorLogSandbox sandbox_;
  testing::TestMachine machine_{"anna", German()};
  testing::ServicesRig host_{machine_, ","};
  AppObjects& app_ = host_.App();
  const Shares& shares_ = host_.LocalShares();
  testing::TempFolder folder_;
  FixedFacts& facts_ = host_.fixedFacts;
  testing::ScriptedIcmp icmp_;
  FixedAdapters adapters_;
  std::map<std::string, std::string> variables_;
  std::optional<WindowsVersion> version_;
  // The scripted ICMP and adapters, a fixed clock, the test's variables and Windows version.
  void Script(testing::ServicesRig& host) {
    host.icmp = &icmp_;
    host.adapters = &adapters_;
    host.now = [] { return DateTime{2026, 12, 13, 9, 8, 7}; };
    host.variable = [this](const char* name) {
      const auto found = variables_.find(name);
      return found == variables_.end() ? std::string() : found->second;
    };
  }
  clsInformation::Services ScriptedServices() {
    Script(host_);
    host_.version = [this] {
      return version_.value_or(MachineSettings::Version(machine_.Registry()));
    };
    return host_.Information();
  }
  clsInformation::Services services_ = ScriptedServices();
  ReportText report_;
  std::unique_ptr<clsInformation> info_;
};

// ---- the interpreter ----

TEST_F(InformationTest, ValueTopicsAndTheirCaptions) {
  machine_.Text(hkey::LocalMachine, "Software\\Velmora\\Sortiva", "kdnr", "12345");
  machine_.Text(hkey::CurrentUser, "Software\\Velmora\\Sortiva", "kdnr", "678");
  Info().Reg().SetRegBasePath("Software\\Velmora\\Sortiva");
  std::string caption;
  EXPECT_EQ(Info().Information("REG kdnr", caption, true, true), "12345");
  EXPECT_EQ(caption, "Reg-Value [_Std]\\kdnr");
  EXPECT_EQ(Info().Information("reg kdnr NULL hkcu", false), "678");
  std::string own = "Kundennummer";
  EXPECT_EQ(Info().Information("reg kdnr null HKCU", own, true, true), "678");
  std::string none;
  EXPECT_EQ(Info().Information("reg", none, true, true), "");
  EXPECT_EQ(none, "Reg-Value [_Std]\\");
  EXPECT_EQ(report_.Lines(), (Lines{"  -Reg-Value [_Std]\\kdnr : 12345", "  -Kundennummer : 678",
                                    "  -Reg-Value [_Std]\\"}));

  // A word outside the table: an empty value under the caller's (or the last default) caption.
  report_.Clear();
  clsInformation fresh(services_);
  fresh.SetReport(&report_);
  std::string empty;
  EXPECT_EQ(fresh.Information("", empty, true, true), "");
  EXPECT_EQ(fresh.Information("adoconnection", false), "");
  EXPECT_EQ(report_.Lines(), Lines{"  -"});
}

TEST_F(InformationTest, CombineIsValidMoreInfo) {
  EXPECT_EQ(clsInformation::Combine("ABC", "\x01z"), "@CB");       // the first key character only
  EXPECT_EQ(clsInformation::Combine("ab", "\x01\x02\x03"), "cc");  // key positions 2, 1
  EXPECT_EQ(clsInformation::Combine("x", "k"), "");  // a one-character key divides by zero
  EXPECT_EQ(sandbox_.Entries().size(), 1u);

  struct {
    std::string text;
    bool valid;
  } cases[] = {{"10.0.0.1", true},        {"10.0.0.300", false}, {"10.0.0", false},
               {"255.255.255.255", true}, {"1.2.3.4.5", false},  {"0010.0.0.1", true},
               {"+10. 0 .00.1", true},    {"10.0.0.0255", true}, {"10.0.0.0256", false}};
  for (const auto& c : cases) EXPECT_EQ(Info().isValid(c.text), c.valid) << c.text;
  EXPECT_EQ(sandbox_.Entries().size(), 1u);
  EXPECT_EQ(clsInformation::DottedAddress("0010.+0. 000 .255"), "10.0.0.255");
  // What is no whole number in digits makes the address invalid, and is logged.
  size_t logged = sandbox_.Entries().size();
  for (const char* text :
       {"a.b.c.d", "&H10.0.0.1", "1e1.0.0.1", "1,5.0.0.1", "10..0.1", "++1.0.0.1"}) {
    EXPECT_FALSE(Info().isValid(text)) << text;
    EXPECT_EQ(sandbox_.Entries().size(), ++logged) << text;
  }

  EXPECT_EQ(clsInformation::MoreInfo("ab"), "ab|Len=2|AsciiCodes:97 98 ");
  EXPECT_EQ(clsInformation::MoreInfo(""), "|Len=0|AsciiCodes:");
  EXPECT_EQ(clsInformation::MoreInfo("ä"), "ä|Len=1|AsciiCodes:228 ");
}

TEST_F(InformationTest, TheDatabaseLoginIsBuiltOrSet) {
  Info();
  EXPECT_EQ(CodePage::Utf8ToAnsi(clsInformation::DatabaseUser()).size(), 12u);
  EXPECT_EQ(CodePage::Utf8ToAnsi(clsInformation::DatabasePassword()).size(), 6u);
  machine_.Text(hkey::LocalMachine, "Software\\Velmora\\VelmoraST", "KaromatDBUser", "kr-user");
  machine_.Text(hkey::LocalMachine, "Software\\Velmora\\VelmoraST", "KaromatDBPassword", "kr-pw");
  clsInformation again(services_);
  EXPECT_EQ(clsInformation::DatabaseUser(), "kr-user");
  EXPECT_EQ(clsInformation::DatabasePassword(), "kr-pw");
}

// ---- head and system topics ----

TEST_F(InformationTest, HeadLinesCarryThisBuildsVersion) {
  clsInformation::Services built = services_;
  built.programVersion = "";
  clsInformation info(built);
  info.SetReport(&report_);
  info.Head();
  EXPECT_EQ(report_.Lines().at(3), "  -Service-Tool-Version : 1.0.0");
}

TEST_F(InformationTest, HeadLines) {
  Info().Information("head");
  EXPECT_EQ(report_.Lines(),
            (Lines{"", Eq(34) + " Test Report " + Eq(34), "", "  -Service-Tool-Version : 2.1.47",
                   "  -Current Time         : 2026-12-13 09:08:07"}));
}

TEST_F(InformationTest, TheSystemBlockOnAGermanMachine) {
  version_ = WindowsVersion{2, 5, 1, 2600, "Service Pack 3"};
  Info().Information("sys");
  const Lines& lines = report_.Lines();
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[1], Eq(31) + " SYSTEM-INFORMATION " + Eq(31));
  EXPECT_EQ(lines[3], "  -Computer-Name : BUERO-PC");
  EXPECT_EQ(lines[5], "  -Windows-Version : XP Service Pack 3");
  EXPECT_EQ(lines[6], "  -System-Version : 5.1 (Build 2600)");
  EXPECT_EQ(lines[7].substr(0, 25), "ok-Memory Phys. Avail. : ");
  EXPECT_EQ(lines[10], "ok-Windows-MainPath : C:\\windows");
  EXPECT_EQ(lines[11], "ok-Windows-SysPath  : C:\\windows\\system32");
  EXPECT_EQ(lines[13], "ok-Free Space on C:\\ : 3,00 GByte");
  EXPECT_EQ(lines[14], "  -Current Date         : 20261213 090807");
  EXPECT_EQ(lines[15], "ok-DateFormat [general] : 01.02.2003 04:05:06");
  EXPECT_EQ(lines[16], "  -DateFormat [long   ] : Samstag, 1. Februar 2003");
  EXPECT_EQ(lines[17], "  -DateFormat [short  ] : 01.02.2003");
}

TEST_F(InformationTest, TheGeneralDateFailsUnderAnAmericanSetting) {
  testing::TestMachine american("anna", RegionalSettings{});
  testing::ServicesRig host(american);
  Script(host);
  host.facts = &facts_;
  host.programVersion = "1.0.0";
  clsInformation info(host.Information());
  info.SetReport(&report_);
  info.SystemInformation();
  EXPECT_EQ(report_.Lines().at(15), ">>-DateFormat [general] : 2/1/2003 4:05:06 AM");
  EXPECT_EQ(report_.Lines().at(16), "  -DateFormat [long   ] : Saturday, February 1, 2003");
}

TEST_F(InformationTest, OperatingSystemNames) {
  struct {
    WindowsVersion record;
    std::string name, version;
  } cases[] = {
      {{0, 3, 10, 0, ""}, "32s ", "3.10 (Build 0)"},
      {{1, 4, 10, 1998, ""}, "98 ", "4.10 (Build 1998)"},
      {{1, 4, 10, 2222, " A "}, "98 SE  A ", "4.10 (Build 2222)"},
      {{1, 5, 0, 1998, ""}, "98 ", "5.0 (Build 1998)"},
      {{1, 4, 0, 950, ""}, "95 ", "4.0 (Build 950)"},
      {{1, 4, 90, 3000, ""}, "ME ", "4.90 (Build 3000)"},
      {{1, 3, 0, 0, ""}, "9x/ME Unknown Major: 3 ", "3.0 (Build 0)"},
      {{2, 4, 0, 1381, "Service Pack 6"}, "NT Service Pack 6", "4.0 (Build 1381)"},
      {{2, 5, 0, 2195, ""}, "2000 ", "5.0 (Build 2195)"},
      {{2, 5, 1, 2600, ""}, "XP ", "5.1 (Build 2600)"},
      {{2, 5, 2, 3790, ""}, "2003 Server ", "5.2 (Build 3790)"},
      {{2, 5, 3, 0, ""}, "5.3 ", "5.3 (Build 0)"},
      {{2, 6, 1, 7601, "Service Pack 1"}, "Vista (6.1) Service Pack 1", "6.1 (Build 7601)"},
      {{2, 10, 0, 0x4A61, ""}, "NT Unknown Major: 10 ", "10.0 (Build 19041)"},
      {{2, 10, 0, 0x1A0000 | 0xB000, ""}, "NT Unknown Major: 10 ", "10.0 (Build -20480)"},
      {{3, 1, 0, 0, ""}, "Unknown PlatformID: 3 ", "1.0 (Build 0)"},
  };
  for (const auto& c : cases) {
    version_ = c.record;
    std::string name, version;
    Info().OSDetect(name, version);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(version, c.version);
  }
}

TEST_F(InformationTest, ServerAddressesOfTheProducts) {
  machine_.Text(hkey::LocalMachine, "SOFTWARE\\Velmora\\Sortiva", "SVWin-HTTP-Server",
                "http://svwin.velmora.de/sv/post.asp");
  machine_.Text(hkey::LocalMachine, "SOFTWARE\\Velmora\\TAV", "MainURL", "?");
  machine_.Text(hkey::LocalMachine, "Software\\Velmora\\VelmoraST", "TAVDefaultServer",
                "http://198.18.0.9/tavportal/");
  EXPECT_EQ(Info().GetIP("SV"), "198.18.0.3");
  EXPECT_EQ(Info().GetIP("TAV"), "198.18.0.9");
  EXPECT_EQ(Info().GetIP("KR"), "198.18.0.2");  // no server text: this computer
  EXPECT_EQ(Info().GetIP("XY"), "198.18.0.2");
  machine_.Text(hkey::LocalMachine, "SOFTWARE\\Velmora\\Sortiva", "SVWin-HTTP-Server",
                "svwin.velmora.de:8080");
  EXPECT_EQ(Info().GetIP("SV"), "");
  EXPECT_EQ(icmp_.lookedUp.back(), "svwin.velmora.de:8080");
}

// ---- registry and file-version topics ----

TEST_F(InformationTest, ValueListings) {
  const std::string key = "Software\\Velmora\\Layoria";
  machine_.Text(hkey::CurrentUser, key, "A", "1").Text(hkey::CurrentUser, key, "B", "zwei");
  machine_.Text(hkey::CurrentUser, key, "C", "3");
  Info().Information("regenumvaluesex X * \"" + key + "\" hkcu");
  Info().Information("regenumvalues Namen * \"" + key + "\" hkcu");
  Info().Information("regenumvaluesex X * \"Software\\Fehlt\" hkcu");
  EXPECT_EQ(report_.Lines(), (Lines{"  -X : A = 1", "  -X : B = zwei", "  -X : C = 3",
                                    "  -Namen : A", "  -Namen : B", "  -Namen : C"}));
}

TEST_F(InformationTest, FileVersionsWithTheirDigest) {
  std::string caption;
  EXPECT_EQ(Info().Information("filever C:\\x\\y.dll nopath", caption, false, false),
            "not existing");
  EXPECT_EQ(Info().Information("filever C:\\x\\y.dll nopath", caption, true, false),
            "not existing");
  EXPECT_EQ(caption, "FileVer (y.dll)");
  machine_.File("leer.txt", "");
  PeImage pe;
  pe.version = {5, 2, 0, 123};
  const std::string program = pe.Build();
  machine_.File("Programme/SV.EXE", program);
  std::string empty, exe;
  EXPECT_EQ(Info().Information("filever C:\\leer.txt", empty, true, false),
            " (D41D8CD98F00B204E9800998ECF8427E)");
  EXPECT_EQ(empty, "FileVer (C:\\leer.txt)");
  const std::string value = Info().Information("filever C:\\Programme\\SV.EXE", exe, false, false);
  EXPECT_TRUE(std::regex_match(value, std::regex(R"(0005\.0002\.0000\.0123 \([0-9A-F]{32}\))")))
      << value;
}

// ---- network, browser and account topics ----

TEST_F(InformationTest, TraceRoutesToTheProductsServers) {
  app_.SortivaPresent = true;
  app_.TAVPresent = true;
  app_.KaromatPresent = true;
  app_.FluveroPresent = true;
  machine_.Text(hkey::LocalMachine, "SOFTWARE\\Velmora\\Sortiva", "SVWin-HTTP-Server",
                "http://198.18.0.3/");
  machine_.Text(hkey::LocalMachine, "software\\velmora\\sortiva", "QDX-PATH",
                "\\\\198.18.0.4\\daten\\sv");
  // The TAV server is this computer, which the Karomat section would trace too: it is skipped.
  machine_.Text(hkey::LocalMachine, "SOFTWARE\\Velmora\\TAV", "MainURL", "http://buero-pc/");
  machine_.Text(hkey::LocalMachine, "SOFTWARE\\QDXpro Fluvero", "QDX-PATH", "D:\\Fluvero");
  EchoReply reached;
  reached.status = 0;
  reached.address = {198, 18, 0, 3};
  EchoReply data = reached;
  data.address = {198, 18, 0, 4};
  EchoReply own = reached;
  own.address = {198, 18, 0, 2};
  icmp_.replies = {reached, data, own};
  Info().Information("tracert");
  const std::regex time(R"( Time: \d+,\d{3})");
  Lines lines;
  for (const auto& line : report_.Lines()) lines.push_back(std::regex_replace(line, time, ""));
  EXPECT_EQ(lines,
            (Lines{"", Eq(21) + " ROUTE TO SV ONLINE SERVER - 198.18.0.3 " + Eq(21), "",
                   "ok-TraceRT host : 198.18.0.3", "  -... 00 : Host reached:      198.18.0.3", "",
                   Eq(26) + " ROUTE TO SV Data Path SERVER " + Eq(26), "",
                   "ok-TraceRT host : 198.18.0.4", "  -... 00 : Host reached:      198.18.0.4", "",
                   Eq(20) + " ROUTE TO TAV ONLINE SERVER - 198.18.0.2 " + Eq(20), "",
                   "ok-TraceRT host : 198.18.0.2", "  -... 00 : Host reached:      198.18.0.2"}));
}

// The real thing in a network of the test's own: a trace to a neighbour and the adapters.
TEST_F(InformationTest, ATraceAndTheAdaptersOfARealNetwork) {
  std::string why;
  if (!testing::TestNamespaces::Available(why)) GTEST_SKIP() << why;
  testing::TestNamespaces net;
  ASSERT_TRUE(net.Add("c") && net.Add("t"));
  ASSERT_TRUE(net.Ip(
      "", "link add c0 netns " + net.Id("c") + " type veth peer name t0 netns " + net.Id("t")));
  ASSERT_TRUE(net.Ip("c", "addr add 198.18.1.1/24 dev c0") && net.Ip("c", "link set c0 up"));
  ASSERT_TRUE(net.Ip("t", "addr add 198.18.1.2/24 dev t0") && net.Ip("t", "link set t0 up"));
  net.RunIn("c", [&] {
    const std::unique_ptr<HostIcmp> icmp = testing::RealHost::RawIcmp();
    const std::unique_ptr<HostAdapters> adapters = testing::RealHost::Adapters();
    host_.icmp = icmp.get();
    host_.adapters = adapters.get();
    clsInformation info(host_.Information());
    info.SetReport(&report_);
    std::string host = "198.18.1.2";
    info.TraceRT(host);
    info.NICs();
  });
  ASSERT_EQ(report_.Lines().size(), 9u);
  EXPECT_EQ(report_.Lines()[0], "ok-TraceRT host : 198.18.1.2");
  EXPECT_TRUE(std::regex_match(
      report_.Lines()[1],
      std::regex(R"(  -\.\.\. 00 : Host reached:      198\.18\.1\.2 Time: \d+,\d{3})")))
      << report_.Lines()[1];
  EXPECT_EQ(report_.Lines()[5], "  -NIC#01 : lo [0 Bit/s]");
  EXPECT_EQ(report_.Lines()[6], "  -       : 65536  /  Disabled  /  24 Loopback");
  // The 10 Gbit/s of a veth saturate 32 bits.
  EXPECT_EQ(report_.Lines()[7], "  -NIC#02 : c0 (veth) [4,29 GBit/s]");
  EXPECT_EQ(report_.Lines()[8], "  -       : 1500  /  Enabled  /  6 Ethernet");
}

TEST_F(InformationTest, NoValidAddressNoRoutes) {
  app_.SortivaPresent = true;
  machine_.Text(hkey::LocalMachine, "software\\velmora\\sortiva", "QDX-PATH", "\\\\srv\\daten");
  machine_.Text(hkey::LocalMachine, "SOFTWARE\\Velmora\\Sortiva", "SVWin-HTTP-Server",
                "http://unbekannt.example/");
  Info().Information("tracert");
  EXPECT_TRUE(report_.Lines().empty());
  EXPECT_TRUE(icmp_.sent.empty());
}

TEST_F(InformationTest, AdapterLines) {
  AdapterRow row;
  row.description = "eth0 (virtio_net)";
  row.type = 6;
  row.mtu = 1500;
  row.speedBitPerSec = 100000000;
  row.adminStatus = 1;
  adapters_.rows = {row};
  Info().Information("nics");
  EXPECT_EQ(report_.Lines(), (Lines{"", Eq(26) + " Network Adapter Information " + Eq(26), "",
                                    "  -NIC#01 : eth0 (virtio_net) [100,00 MBit/s]",
                                    "  -       : 1500  /  Enabled  /  6 Ethernet"}));
}

TEST_F(InformationTest, BrowserSettingsOfTheChosenHive) {
  const std::string key = "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\Internet Settings";
  machine_.Dword(hkey::CurrentUser, key, "ProxyEnable", 1);
  machine_.Text(hkey::CurrentUser, key, "ProxyServer", "proxy:8080");
  machine_.Dword(hkey::CurrentUser, key + "\\Zones\\3", "1400", 0);
  machine_.Dword(hkey::CurrentUser, key + "\\Zones\\3", "1C00", 0x10000);
  Info().Information("ieconfiguration");
  EXPECT_EQ(report_.Lines(), (Lines{"", Eq(24) + " INTERNET EXPLORER CONFIGURATION " + Eq(24), "",
                                    // A number read as text shows its bytes.
                                    ">>-ProxyEnable   : \x01\0\0|Len=3|AsciiCodes:1 0 0 "s,
                                    "  -ProxyServer   : proxy:8080",
                                    "  -ProxyOverride : ", "  -allowed   : Active scripting",
                                    "  -allowed   : Scripting of Java programs",
                                    "  -allowed   : Access data sources across domains",
                                    "  -allowed   : Navigate sub-frames across different domains",
                                    ">>-High safety Java permissions"}));

  report_.Clear();
  machine_.Text(hkey::LocalMachine, key, "Security_HKLM_only", "1");
  machine_.Text(hkey::LocalMachine, key, "ProxyServer", "firma:3128");
  Info().Information("ieconfiguration");
  EXPECT_EQ(report_.Lines().at(3), ">>-ProxyEnable   : |Len=0|AsciiCodes:");
  EXPECT_EQ(report_.Lines().at(4), "  -ProxyServer   : firma:3128");

  // A login in the proxy settings shows without its password.
  report_.Clear();
  machine_.Text(hkey::LocalMachine, key, "ProxyServer",
                "http=hans:Geheim1@firma:3128;https=http://hans:Geheim2@firma:3129");
  machine_.Text(hkey::LocalMachine, key, "ProxyOverride", "*.intern;hans:Geheim3@umweg:80");
  Info().Information("ieconfiguration");
  EXPECT_EQ(report_.Lines().at(4),
            "  -ProxyServer   : http=hans:***@firma:3128;https=http://hans:***@firma:3129");
  EXPECT_EQ(report_.Lines().at(5), "  -ProxyOverride : *.intern;hans:***@umweg:80");
}

TEST_F(InformationTest, LocalSharesSortedByPath) {
  if (!shares_.SambaInstalled()) GTEST_SKIP() << "Samba's net tool is not installed";
  std::ofstream(machine_.Folder() + "/smb.conf")
      << "[global]\n  workgroup = BUERO\n  usershare path = " << folder_.Path() << "/none\n"
      << "[daten]\n  path = /srv/zdaten\n[Archiv2026]\n  path = /srv/archiv\n"
      << "[Bürogröße]\n  path = /srv/büro\n"
      << "[laser]\n  path = /var/spool/samba\n  printable = yes\n";
  Info().Information("localshares");
  // Upper case letter for letter ("ß" stays), the names padded in characters.
  EXPECT_EQ(report_.Lines(),
            (Lines{"", Eq(34) + " LOCAL SHARES " + Eq(34), "", "  -ARCHIV2026  => Z:\\SRV\\ARCHIV",
                   "  -BÜROGRÖßE   => Z:\\SRV\\BÜRO", "  -DATEN       => Z:\\SRV\\ZDATEN"}));
}

TEST_F(InformationTest, GroupsOfTheUser) {
  Info().TestUsersGroups();  // anna is no user of this host: no group
  EXPECT_EQ(report_.Lines(), (Lines{"", Eq(25) + " WORKGROUP Account INFORMATION " + Eq(25), ""}));

  report_.Clear();
  const passwd* me = getpwuid(getuid());
  ASSERT_NE(me, nullptr);
  facts_.user = me->pw_name;
  Info().TestUsersGroups();
  ASSERT_GE(report_.Lines().size(), 5u);
  EXPECT_EQ(report_.Lines()[3], "  -" + std::string(me->pw_name) + " ist Mitglied von :");
  EXPECT_EQ(report_.Lines()[4].substr(0, 6), "  - - ");
  EXPECT_EQ(report_.Lines().back(), "  - LOCAL COMPUTER : BUERO-PC");

  // On a domain member: the domain's groups and its controller.
  report_.Clear();
  Files("[global]\nworkgroup = VELMORA\nsecurity = ADS\n",
        "[libdefaults]\n default_realm = VELMORA.LAN\n[realms]\n VELMORA.LAN = {\n  kdc = "
        "dc1.velmora.lan\n }\n");
  Info().TestUsersGroups();
  EXPECT_EQ(report_.Lines().at(1), Eq(27) + " DOMAIN Account INFORMATION " + Eq(27));
  EXPECT_EQ(report_.Lines().back(), "  - PDC : \\\\dc1.velmora.lan");
}

TEST_F(InformationTest, TheWorkgroupIsAskedOfThisComputerOnly) {
  vlmUserAccountInfo account(services_);
  EXPECT_TRUE(account.VerifyWorkgroupMode());
  variables_["COMPUTERNAME"] = "buero-pc";
  EXPECT_TRUE(account.VerifyWorkgroupMode());
  variables_["COMPUTERNAME"] = "ANDERER-PC";
  EXPECT_FALSE(account.VerifyWorkgroupMode());
  EXPECT_EQ(vlmUserAccountInfo::QualifyServer("srv"), "\\\\srv");
  EXPECT_EQ(vlmUserAccountInfo::QualifyServer("\\srv"), "\\\\srv");
  EXPECT_EQ(vlmUserAccountInfo::QualifyServer("\\\\srv"), "\\\\srv");
}

// The data access objects: registered with a current version of 2.5 or 2.6, provided here and
// creatable: a class ID whose server file is on the machine.
class AdoFunctionTest : public InformationTest {
 protected:
  void Register(const std::string& progId, const std::string& current) {
    const std::string key = "Software\\Classes\\" + progId;
    machine_.Text(hkey::LocalMachine, key, "", progId);
    if (current.empty()) return;
    machine_.Text(hkey::LocalMachine, key + "\\CurVer", "", current);
    const std::string classId = "{" + progId + "}";
    machine_.Text(hkey::LocalMachine, "Software\\Classes\\" + current + "\\CLSID", "", classId);
    machine_.Text(hkey::LocalMachine, "Software\\Classes\\CLSID\\" + classId + "\\InprocServer32",
                  "", "C:\\windows\\system32\\vlmdao.dll");
    machine_.File("windows/system32/vlmdao.dll", "MZ");
  }
  void RegisterAll() {
    for (const char* progId :
         {"ADODB.Recordset", "ADODB.Connection", "ADOX.Catalog", "JRO.JetEngine"}) {
      Register(progId, std::string(progId) + ".2.6");
    }
  }

  const std::string advice_ =
      ">>-Die Registrierungs-Datenbank-Einträge für die Microsoft-Datenbank-Objekte sind nicht "
      "vollständig bzw. nicht aktuell. Sie können das Programm MDAC.EXE von der "
      "Karomat-StartUp-CD ausführen, um dieses Problem zu lösen. Dieses Programm installiert die "
      "Datenbank-Objekte von Microsoft. Bitte prüfen Sie zuvor, ob die aktuelle Version mit "
      "eventuell installieren Anwendungen anderer Hersteller kompatibel ist (die Hersteller "
      "dieser Software sollten diese Frage beantworten können).";
};

TEST_F(AdoFunctionTest, AllFourRegistered) {
  RegisterAll();
  // A newer current version is reported and still passes.
  Register("ADODB.Connection", "ADODB.Connection.2.8");
  EXPECT_EQ(Info().Information("adofunction", false), "");
  EXPECT_EQ(report_.Lines(),
            (Lines{"", Eq(32) + " ADO-GENERIC-TEST " + Eq(32), "",
                   ">>-ADODB.Connection-Version : ADODB.Connection.2.8", "ok-====> lOk <===="}));
}

TEST_F(AdoFunctionTest, MissingAndBrokenRegistrations) {
  RegisterAll();
  machine_.Registry().DeleteKey(hkey::LocalMachine, "Software\\Classes\\JRO.JetEngine\\CurVer");
  machine_.Registry().DeleteKey(hkey::LocalMachine, "Software\\Classes\\JRO.JetEngine");
  machine_.Registry().DeleteKey(hkey::LocalMachine, "Software\\Classes\\ADOX.Catalog\\CurVer");
  Info().ADOFunction();
  EXPECT_EQ(
      report_.Lines(),
      (Lines{"", Eq(32) + " ADO-GENERIC-TEST " + Eq(32), "",
             ">>-ADOX.Catalog\\CurVer not Found => ADOX NOT CORRECTLY INSTALLED",
             ">>-JRO.JetEngine not Found => JRO NOT INSTALLED", ">>-====> FAILED <====", advice_}));
  // A class without its class ID, or whose server file is gone, cannot be created.
  report_.Clear();
  machine_.Registry().DeleteKey(hkey::LocalMachine,
                                "Software\\Classes\\ADODB.Recordset.2.6\\CLSID");
  EXPECT_FALSE(Info().ClassRegistered("ADO", "ADODB.Recordset", "", ""));
  std::filesystem::remove(machine_.Host("windows/system32/vlmdao.dll"));
  EXPECT_FALSE(Info().ClassRegistered("ADO", "ADODB.Connection", "", ""));
  const std::string notCreatable = " NOT CREATABLE : (429)ActiveX component can't create object";
  EXPECT_EQ(report_.Lines(), (Lines{">>-ADODB.Recordset-Version : ADODB.Recordset.2.6",
                                    ">>-ADODB.Recordset" + notCreatable,
                                    ">>-ADODB.Connection-Version : ADODB.Connection.2.6",
                                    ">>-ADODB.Connection" + notCreatable}));
  // A class that is registered but not provided here cannot be created.
  report_.Clear();
  Register("Foreign.Thing", "Foreign.Thing.2.6");
  EXPECT_FALSE(Info().ClassRegistered("X", "Foreign.Thing", "Foreign.Thing.2.5", ""));
  EXPECT_EQ(report_.Lines(),
            (Lines{">>-Foreign.Thing-Version : Foreign.Thing.2.6",
                   ">>-Foreign.Thing NOT CREATABLE : (429)ActiveX component can't create object"}));
}

}  // namespace
}  // namespace velmora
