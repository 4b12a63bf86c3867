/*
 * Tests the product probes (Sortiva, Layoria, TAV, Fluvero and Karomat) by running them against a
 * simulated German Windows machine and comparing the lines they write to a shared ReportText.
 * ProbeTest builds that machine from a registry, a file tree, fixed facts, scripted name
 * resolution, a stepping clock and a loopback server that hands out the data status file, and
 * ProbeRig bundles these into the ProbeServices each probe receives. Each test lays out product
 * files through ProductFixture, calls one probe method, and checks the report. Expected blocks are
 * built with Head for the three heading lines and Join for the parts. The fixture's members depend
 * on each other, so their declaration order is also their build order.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "LocalServer.h"
#include "base/Like.h"
#include "base/VbError.h"
#include "base/modSPrintF.h"
#include "fixtures/ProductFixture.h"
#include "fixtures/TestMachine.h"
#include "platform/app/AppObjects.h"
#include "platform/maker/GenIdentity.h"
#include "products/FileReadSpeed.h"
#include "products/GetUncName.h"
#include "products/ProductTopics.h"
#include "products/clsVLMFV.h"
#include "products/clsVLMKaromat.h"
#include "products/clsVLMLayoria.h"
#include "products/clsVLMSortiva.h"
#include "products/clsVLMTAV.h"
#include "report/ReportLines.h"
#include "report/ReportText.h"
#include "support/ErrorLogSandbox.h"
#include "support/FixedFacts.h"
#include "support/ProbeRig.h"
#include "support/ReportBlocks.h"
#include "support/ScriptedIcmp.h"
#include "support/ServicesRig.h"

namespace velmora {
namespace {

using testing::Head;
using testing::Join;
using testing::Lines;

// Adapter source whose table is always std::nullopt, so the information services in these tests
// see no adapter rows at all.
class NoAdapters : public HostAdapters {
 public:
  std::optional<std::vector<AdapterRow>> Table() const override { return std::nullopt; }
};

// A German machine with the products of the fixture, a clock that advances `rig_.step`
// milliseconds each time it is read (waits jump it forward), and the maker's server on
// loopback for the data status file.
class ProbeTest : public ::testing::Test {
 protected:
  // The ICMP script is reached through a pointer that the information services already hold, so
  // names set here are still seen. The host name is set in both the script and the facts so the
  // two agree, and ServiceServer points the probes at the loopback server, which is fully built by
  // the time this body runs.
  ProbeTest() {
    icmp_.names = {{"buero-pc", {198, 18, 0, 2}}, {"kr.velmora.example", {198, 18, 0, 9}}};
    icmp_.hostName = "buero-pc";
    facts_.host = "buero-pc";
    machine_.Text(hkey::LocalMachine, "Software\\Velmora\\VelmoraST", "ServiceServer",
                  server_.Url(""));
  }

  // Every probe made here shares probes_ and writes into the same report_, so tests that run
  // several cases call report_.Clear() between them.
  template <typename Probe>
  std::unique_ptr<Probe> Make() {
    auto probe = std::make_unique<Probe>(probes_);
    probe->SetReport(&report_);
    return probe;
  }

  // Builds the identity from the same facts and registry the probes read, so expected
  // "ok-Computer-ID" lines match what a probe reports.
  std::string Id() { return GenIdentity(facts_, machine_.Root()).GetComputerID(); }

  // The status file the server hands out.
  void Status(const std::string& text) { std::ofstream(statusFile_, std::ios::binary) << text; }

  // Collects error-log entries, which the status-file test reads back.
  testing::ErrorLogSandbox sandbox_;
  testing::TestMachine machine_;
  testing::ProductFixture products_{machine_};
  testing::ServicesRig host_{machine_, ","};
  // Refers into host_, which is declared above and so already built.
  AppObjects& app_ = host_.App();
  const Shares& shares_ = host_.LocalShares();
  testing::TempFolder folder_;
  // Uses folder_, so it must stay declared after it.
  std::string statusFile_ = folder_.Path() + "/SVData.txt";
  // Called while server_ is being built, so folder_ and statusFile_ must already exist; the server
  // then hands out whatever Status() last wrote.
  server::ServerApp::Options Options() {
    auto options = testing::LocalServer::OptionsIn(folder_.Path());
    options.statusFile = statusFile_;
    return options;
  }
  testing::LocalServer server_{Options()};
  FixedFacts& facts_ = host_.fixedFacts;
  testing::ScriptedIcmp icmp_;
  NoAdapters adapters_;
  InformationTopics topics_;
  // Called from the initializer of information_, so icmp_, adapters_, topics_ and infoTick_ must
  // all be declared above it. The fixed date 2026-12-13 09:08:07 is also the "today" of the
  // Karomat MTI test.
  clsInformation::Services InformationServices() {
    host_.icmp = &icmp_;
    host_.adapters = &adapters_;
    host_.topics = &topics_;
    host_.now = [] { return DateTime{2026, 12, 13, 9, 8, 7}; };
    // Every reading of the clock is 1,234 ms after the one before.
    host_.tick = [this] { return infoTick_ += 1234; };
    return host_.Information();
  }
  // Starts at zero, so the first tick reads 1,234.
  int64_t infoTick_ = 0;
  clsInformation::Services information_ = InformationServices();
  // Tests tune its step, drives and failure switches, and read its recorded waits.
  testing::ProbeRig rig_{machine_, facts_, information_};
  // A reference, so a test that needs an extra service copies it first.
  const ProbeServices& probes_ = rig_.Services();
  ReportText report_;
};

// ---- Sortiva ----

TEST_F(ProbeTest, SortivaStandardInfos) {
  // StandardInfos(true) adds the customer number, identity, build, cache path and printer settings
  // to the two path lines.
  products_.Sortiva();
  Make<clsVLMSortiva>()->StandardInfos(true);
  const std::string id = Id();
  // The identity is nine characters long; its value comes from Id() and is not written out here.
  ASSERT_EQ(id.size(), 9u);
  EXPECT_EQ(
      report_.Lines(),
      Join({Head("Sortiva-INFORMATION"),
            {"  -Program Path : C:\\Programme\\Sortiva", "  -Data Path : C:\\SVData",
             "  -KDNR : 4711", "ok-Computer-ID : " + id, "  -SV-Build : 2026.12.1",
             "  -Cache Path : C:\\SVData\\Cache", "  -PrintList-Printer-Settings : Etikett",
             "  -PrintList-Printer-Settings : Rechnung"},
            Head("Sortiva PathAccessSpeed"),
            // Sub-folders first; the 102,400-byte file is too small to count.
            {">>-1. : C:\\SVData\\Artikel\\ARTIKEL.DAT", "  -1) Time : 201 => 0,97 MByte per sec.",
             "  -2) Time : 201 => 0,97 MByte per sec.", ">>-2. : C:\\SVData\\SVDATA.MDB",
             "  -1) Time : 202 => 0,97 MByte per sec.",
             "  -2) Time : 202 => 0,97 MByte per sec."}}));
  // Each pass waits until its second is over.
  EXPECT_EQ(rig_.waits.size(), 4u);
}

// Without write mode only the two path lines come before the speed heading: 3 heading lines plus 2
// plus 3 gives the 8 lines compared.
TEST_F(ProbeTest, SortivaWithoutWriteHasNoIdentityOrSettings) {
  products_.Sortiva();
  Make<clsVLMSortiva>()->StandardInfos(false);
  const Lines& lines = report_.Lines();
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 8),
            Join({Head("Sortiva-INFORMATION"),
                  {"  -Program Path : C:\\Programme\\Sortiva", "  -Data Path : C:\\SVData"},
                  Head("Sortiva PathAccessSpeed")}));
}

// Twelve 110,000-byte files go in Gross and one 102,400-byte file in Klein. A limit of 3 measures
// 3 files. Limits of 0 and -5 both measure 10 even though 12 files qualify, and Klein measures
// none because its file is too small. Each measured file adds three lines (its ">>-" line and two
// passes) to the three heading lines; for example, a limit of 3 gives 3 + 9 = 12 lines. The call
// returns 0 in every case.
TEST_F(ProbeTest, TheSpeedBlockCountsOnlyLargeFilesUpToItsLimit) {
  for (int i = 0; i < 12; ++i) products_.Data("Gross/D" + std::to_string(10 + i) + ".DAT", 110000);
  products_.Data("Klein/K.DAT", 102400);
  struct Case {
    std::string folder;
    int32_t limit;
    size_t measured;
  } cases[] = {
      {"C:\\Gross", 3, 3}, {"C:\\Gross", 0, 10}, {"C:\\Gross", -5, 10}, {"C:\\Klein", 3, 0}};
  for (const Case& c : cases) {
    report_.Clear();
    EXPECT_EQ(Make<clsVLMSortiva>()->PathAccessSpeed(c.folder, c.limit), 0);
    size_t measured = 0;
    for (const std::string& line : report_.Lines()) measured += line.starts_with(">>-");
    EXPECT_EQ(measured, c.measured) << c.folder << " " << c.limit;
    EXPECT_EQ(report_.Lines().size(), 3 + 3 * c.measured);
  }
}

TEST_F(ProbeTest, APassThatRunsOutOfTimeReportsTheSizeReadAndASameTickPassIsUndetectable) {
  products_.Data("Gross/D.DAT", 110000);
  // With the clock stepping 10 ms per reading, a pass no longer fits in its second, so the line
  // reports the rate of the size read ("Size :") instead of the time taken.
  rig_.step = 10;  // 101 reads take more than a second
  Make<clsVLMLayoria>()->PathAccessSpeed("C:\\Gross", 3);
  // A still clock makes every pass take 0 ms, which is reported as undetectable.
  rig_.step = 0;
  Make<clsVLMLayoria>()->PathAccessSpeed("C:\\Gross", 3);
  EXPECT_EQ(report_.Lines(), Join({Head("Layoria PathAccessSpeed"),
                                   {">>-1. : C:\\Gross\\D.DAT", "  -1) Size : 99,01 kByte per sec.",
                                    "  -2) Size : 99,01 kByte per sec."},
                                   Head("Layoria PathAccessSpeed"),
                                   {">>-1. : C:\\Gross\\D.DAT", "  -1) Time : 0 => undetectable",
                                    "  -2) Time : 0 => undetectable"}}));
}

// With a base of 1024, 900 stays in bytes while 901 becomes 901 / 1024 = 0.8799, shown as "0,88
// kByte". 1,048,576 is exactly "1,00 MByte", and 1e18 / 1024^4 = 909,494.70 stays in TByte, the
// largest unit. Decimals use a comma.
TEST_F(ProbeTest, ReadableSizes) {
  const struct {
    double number;
    std::string text;
  } cases[] = {{0, "0 Byte per sec."},
               {900, "900 Byte per sec."},
               {901, "0,88 kByte per sec."},
               {1048576, "1,00 MByte per sec."},
               {1e18, "909494,70 TByte per sec."}};
  for (const auto& c : cases) {
    EXPECT_EQ(FileReadSpeed::bytes(c.number, 1024, "Byte per sec."), c.text) << c.number;
  }
}

// The status file served by the loopback server is the fixture's standard text.
TEST_F(ProbeTest, SortivaFilesAndDataStatus) {
  products_.Sortiva();
  Status(testing::ProductFixture::kStatusText);
  Make<clsVLMSortiva>()->FileInformation();
  const Lines& lines = report_.Lines();
  // The layout is 3 heading lines plus 16 file lines, then the 3-line "SV DATA Status" heading
  // plus 3 status lines.
  ASSERT_EQ(lines.size(), 3 + 16 + 3 + 3u);
  // Versions are zero-padded to four digits per field. Only the start of the line is compared,
  // because it goes on after the parenthesis.
  EXPECT_TRUE(lines[3].starts_with("  -FileVer (SV.EXE       ) : 0008.0002.0000.0117 ("))
      << lines[3];
  EXPECT_TRUE(lines[4].starts_with("  -FileVer (qdxGenH.dll  ) : 0003.0001.0000.0005 ("))
      << lines[4];
  // A missing component gives a line with no parenthesized part.
  EXPECT_EQ(lines[5], "  -FileVer (qdxBase.dll  ) : not existing");
  EXPECT_EQ(Lines(lines.begin() + 19, lines.begin() + 22), Head("SV DATA Status"));
  EXPECT_EQ(lines[22], "ok-Status Check Info : Stand 2026-12-01 | VelmoraLogo.bmp | ");
  // A picture carries no version: only its digest.
  EXPECT_TRUE(lines[23].starts_with(">>-Check Result Info: :  (")) << lines[23];
  // Only the "20" of the year is checked, since the rest of the date is not fixed by the test.
  EXPECT_TRUE(lines[24].starts_with(">>-Check Result Modification: : 20")) << lines[24];
}

TEST_F(ProbeTest, SortivaProgramAndComponentFoldersFallBack) {
  products_.Sortiva();
  // With SV.EXE gone from BIN, the program is found in Karomat32 instead, with version 7.0.0.1.
  std::filesystem::remove(machine_.Host("Programme/Sortiva/BIN/SV.EXE"));
  products_.Program("Programme/Sortiva/Karomat32/SV.EXE", {7, 0, 0, 1});
  products_.Program("Programme/Sortiva/BIN/qdxGenH.dll", {9, 9, 9, 9});
  Make<clsVLMSortiva>()->FileInformation();
  EXPECT_TRUE(report_.Lines()[3].starts_with("  -FileVer (SV.EXE       ) : 0007.0000.0000.0001 ("));
  // BIN holds the component but not the program: the components are those of SHARED.
  EXPECT_TRUE(report_.Lines()[4].starts_with("  -FileVer (qdxGenH.dll  ) : 0003.0001.0000.0005 ("));
}

// A two-field status line is reported with ">>-", the file as "not existing", and the modification
// time of serial day zero, 1899-12-30 00-00-00.
TEST_F(ProbeTest, AStatusFileWithoutASecondFieldIsLoggedAndTheChecksGoOn) {
  products_.Sortiva();
  Status("C:\\Update\\TM2026.zip | 20261201");
  Make<clsVLMSortiva>()->FileInformation();
  const Lines& lines = report_.Lines();
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
            (Lines{">>-Status Check Info : C:\\Update\\TM2026.zip | 20261201",
                   ">>-Check Result Info: : not existing",
                   ">>-Check Result Modification: : 1899-12-30 00-00-00"}));
  report_.Clear();
  // A text without any separator still ends the block with the day-zero date. The failed field
  // access is logged as "Subscript out of range" instead of stopping the check.
  Status("ohne Zeilenende");
  Make<clsVLMSortiva>()->FileInformation();
  EXPECT_EQ(report_.Lines().back(), ">>-Check Result Modification: : 1899-12-30 00-00-00");
  const std::vector<std::string> entries = sandbox_.Entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_NE(entries.back().find("Subscript out of range"), std::string::npos);
}

// In the pattern, "*" matches any run (even an empty one), "\\" a backslash, "." a dot and each
// "#" one digit. The cases fail on seven digits, on a letter where a digit should be, and on a
// name with no backslash; "\\x.y" passes because the leading "*" matches nothing.
TEST_F(ProbeTest, StatusPattern) {
  const struct {
    std::string text;
    bool like;
  } cases[] = {{"C:\\Update\\TM2026.zip | 20261201", true},
               {"\\x.y | 12345678", true},
               {"C:\\Update\\TM2026.zip | 2026120", false},
               {"C:\\Update\\TM2026.zip | 2026120A", false},
               {"Update.zip | 20261201", false},
               {"", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(Like(c.text, "*\\*.* | ########"), c.like) << c.text;
  }
}

// ---- the other products ----

TEST_F(ProbeTest, LayoriaTAVAndFluveroBlocks) {
  // The fixture calls chain, so all three products are laid out before any probe runs.
  products_.TAV().Layoria().Fluvero();
  Make<clsVLMTAV>()->StandardInfos(true);
  Make<clsVLMTAV>()->FileInformation();
  // The same Fluvero probe type is run twice: without write mode it gives the two path lines, and
  // with it the cache path and Computer-ID are added.
  Make<clsVLMFV>()->StandardInfos(false);
  Make<clsVLMFV>()->StandardInfos(true);
  Make<clsVLMFV>()->FileInformation();
  const Lines& lines = report_.Lines();
  const Lines expected =
      Join({Head("TAV-INFORMATION"),
            {"  -TAV(HKLM) : InstallPath = C:\\Programme\\TAV",
             "  -TAV(HKLM) : MainURL = http://127.0.0.1/tavportal/",
             "  -TAV(HKCU) : LastUser = anna", "  -TAV(HKCU) : SetupFinished = 1"},
            Head("TAV Files"),
            {"  -FileVer (TAV.EXE      ) : 0005.0000.0003.0012 ("},
            Head("Fluvero-INFORMATION"),
            {"  -Program Path : C:\\Programme\\Fluvero", "  -Data Path : C:\\FVData"},
            Head("Fluvero-INFORMATION"),
            {"  -Program Path : C:\\Programme\\Fluvero", "  -Data Path : C:\\FVData",
             "  -Cache Path : C:\\FVData\\Cache", "ok-Computer-ID : " + Id()},
            Head("FV Files"),
            {"  -FileVer (FVServer.EXE ) : 0001.0009.0000.0004 ("}});
  // Lines are matched by prefix, because file-version lines go on after the parenthesis with text
  // the test does not fix.
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i].starts_with(expected[i])) << i << ": " << lines[i];
  }

  report_.Clear();
  // The Layoria block ends with a speed heading and no measured files under it.
  Make<clsVLMLayoria>()->StandardInfos(true);
  EXPECT_EQ(report_.Lines(),
            Join({Head("Layoria-INFORMATION"),
                  {"  -Layoria : LastLayout = Preisschild", "  -Layoria : ServerSideFileSystem = 0",
                   "  -ctlCellEdit : FontSize = 10", "  -FormPos : Left = 120",
                   "  -PrintListPrinterSettings : Etikett"},
                  Head("Layoria PathAccessSpeed")}));
  report_.Clear();
  Make<clsVLMLayoria>()->FileInformation();
  // The layout is 3 heading lines plus 40 component lines. Layoria.exe comes first, and
  // TXWord.dll, the last, is absent.
  ASSERT_EQ(report_.Lines().size(), 3 + 40u);
  EXPECT_TRUE(
      report_.Lines()[3].starts_with("  -FileVer (Layoria.exe       ) : 0002.0004.0000.0031 ("));
  EXPECT_TRUE(
      report_.Lines()[15].starts_with("  -FileVer (LDCore.dll        ) : 0002.0004.0000.0031 ("));
  EXPECT_TRUE(
      report_.Lines()[30].starts_with("  -FileVer (TXCore.dll        ) : 0014.0000.0000.0002 ("));
  EXPECT_EQ(report_.Lines()[42], "  -FileVer (TXWord.dll        ) : not existing");
}

TEST_F(ProbeTest, RightsTexts) {
  products_.Sortiva().TAV().Layoria();
  // With true, the text gains a "The path" clause in front of the rights clause.
  EXPECT_EQ(Make<clsVLMSortiva>()->SetWorkingRightsPath(true),
            "The path C:\\SVData The access rights for C:\\SVData ");
  EXPECT_EQ(Make<clsVLMTAV>()->SetWorkingRightsPath(false),
            "The access rights for C:\\Programme\\TAV ");
  // Layoria's path lies inside TAV's program folder.
  EXPECT_EQ(Make<clsVLMLayoria>()->SetWorkingRightsPath(false),
            "The access rights for C:\\Programme\\TAV\\Layoria ");
  // Without the rights service nothing is granted; the test value is written all the same.
  EXPECT_EQ(Make<clsVLMTAV>()->SetWorkingRightsRegistry(),
            "The security settings for HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora\\TAV have NOT been "
            "altered.\r\n");
  // Reads the test value back to show it was written even though the rights were not changed.
  vlmRegistry registry(machine_.Registry());
  vlmRegistry::Args args;
  args.KeyPath = "SOFTWARE\\Velmora\\TAV";
  args.MainKey = hkey::LocalMachine;
  EXPECT_EQ(registry.Value("test", "", args), "1");
}

TEST_F(ProbeTest, TheRegistryRightsOfAProductKey) {
  // A privAdmin built over the same machine and shares, for user "anna" on BUERO-PC, gives the
  // probe a working rights service.
  privAdmin admin{machine_.Registry(), machine_.Paths(), machine_.Store(),
                  machine_.Files(),    shares_,          "anna",
                  "BUERO-PC"};
  // Copying probes_ leaves the fixture's services without an admin for the other tests.
  ProbeServices granting = probes_;
  granting.admin = &admin;
  // Built directly rather than through Make, so it has no report; only its returned text is
  // checked.
  clsVLMSortiva probe(granting);
  // The key does not exist before: writing the test value makes it.
  EXPECT_EQ(probe.SetWorkingRightsRegistry(),
            "The security settings for HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora\\Sortiva have been "
            "altered.\r\n");
  // In SDDL, "(A;CI;GA;;;WD)" is an allow entry, inherited by subkeys, granting generic all access
  // to Everyone.
  EXPECT_NE(
      machine_.Store().Get(hkey::LocalMachine, clsVLMSortiva::kKey).ToSddl().find("(A;CI;GA;;;WD)"),
      std::string::npos);
}

TEST_F(ProbeTest, DeleteProxyParamsEmptiesUserAndPassword) {
  // Builds a proxy structure with three fields. Only User and Password are meant to be cleared, so
  // Server is a control.
  std::string proxy;
  GenStructure::WriteField(proxy, "Server", "proxy.buero:3128");
  GenStructure::WriteField(proxy, "User", "anna");
  GenStructure::WriteField(proxy, "Password", "geheim");
  machine_.Text(hkey::LocalMachine, clsVLMSortiva::kKey, "HTTPStdProxy", proxy);
  Make<clsVLMSortiva>()->DeleteProxyParams();
  Make<clsVLMFV>()->DeleteProxyParams();  // no value yet: written with both fields empty
  vlmRegistry registry(machine_.Registry());
  vlmRegistry::Args args;
  args.MainKey = hkey::LocalMachine;
  args.KeyPath = clsVLMSortiva::kKey;
  // Read with an empty default, so an emptied field and a missing value both read as "".
  const std::string cleared = registry.Value("HTTPStdProxy", "", args);
  EXPECT_EQ(GenStructure::ReadField(cleared, "Server"), "proxy.buero:3128");
  EXPECT_EQ(GenStructure::ReadField(cleared, "User"), "");
  EXPECT_EQ(GenStructure::ReadField(cleared, "Password"), "");
  args.KeyPath = clsVLMFV::kKey;
  // Success set to true shows the Fluvero value now exists: the default "x" was not needed.
  bool success = false;
  args.Success = &success;
  registry.Value("HTTPStdProxy", "x", args);
  EXPECT_TRUE(success);
}

// ---- Karomat ----

TEST_F(ProbeTest, KaromatStandardInfos) {
  // As with Fluvero, write mode adds the customer number, identity, KR build and cache path.
  products_.Karomat();
  Make<clsVLMKaromat>()->StandardInfos(false);
  Make<clsVLMKaromat>()->StandardInfos(true);
  EXPECT_EQ(report_.Lines(),
            Join({Head("Karomat-INFORMATION"),
                  {"  -Program Path : C:\\Programme\\Karomat", "  -Data Path : C:\\KRData"},
                  Head("Karomat-INFORMATION"),
                  {"  -Program Path : C:\\Programme\\Karomat", "  -Data Path : C:\\KRData",
                   "  -KDNR : 4711", "ok-Computer-ID : " + Id(), "  -KR-Build : 1412",
                   "  -Cache Path : C:\\KRData\\Bilder"}}));
}

TEST_F(ProbeTest, KaromatMasterInformation) {
  products_.Karomat();
  // The serial date of the fixed clock's now; "yesterday" and "old" are one and three days before
  // it.
  const double today = DateTime{2026, 12, 13, 9, 8, 7}.ToSerial();
  const std::string yesterday = std::to_string(today - 1);
  const std::string old = std::to_string(today - 3);
  const struct {
    std::string mti;
    std::string line;
  } cases[] = {{"", "ok-MTI  : "},
               {"0", "ok-MTI  : 0"},
               {yesterday, "ok-MTI  : " + yesterday},
               {old, ">>-MTI  : " + old}};
  for (const auto& c : cases) {
    report_.Clear();
    products_.KaromatInfoFile(c.mti);
    Make<clsVLMKaromat>()->MasterInfo(true);
    EXPECT_EQ(report_.Lines(), Join({Head("Karomat Master INFORMATION"),
                                     {"  -BUILD: 1412", c.line, "  -MCI  : KR-0815",
                                      "  -MCN  : Musterhandel GmbH", "  -MCD  : Hauptstelle"}}))
        << c.mti;
  }
  // Written in Windows-1252: the lengths count its bytes.
  report_.Clear();
  // Entries are NAME:length:value. "Müller & Söhne" is 14 bytes because \xFC and \xF6 are one byte
  // each in Windows-1252, and "Filiale Süd" is 11. The literal is split after each escape so the
  // next letter is not read as part of the hex number; the "d" after \xFC would be. The report
  // shows the names in UTF-8.
  machine_.File("KRData/db/INFOFILE",
                "BUILD:4:1412;MTI:1:0;MCI:7:KR-0815;MCN:14:M\xFC"
                "ller & S\xF6"
                "hne;MCD:11:Filiale S\xFC"
                "d;");
  Make<clsVLMKaromat>()->MasterInfo(true);
  EXPECT_EQ(report_.Lines(), Join({Head("Karomat Master INFORMATION"),
                                   {"  -BUILD: 1412", "ok-MTI  : 0", "  -MCI  : KR-0815",
                                    "  -MCN  : Müller & Söhne", "  -MCD  : Filiale Süd"}}));

  report_.Clear();
  // An empty file and a missing file give different messages, both naming the Windows path.
  machine_.File("KRData/db/INFOFILE", "");
  Make<clsVLMKaromat>()->MasterInfo(true);
  std::filesystem::remove(machine_.Host("KRData/db/INFOFILE"));
  Make<clsVLMKaromat>()->MasterInfo(true);
  EXPECT_EQ(
      report_.Lines(),
      Join({Head("Karomat Master INFORMATION"),
            {">>-Master information file is empty or not readable : C:\\KRData\\db\\INFOFILE"},
            Head("Karomat Master INFORMATION"),
            {">>-Master information file does not exist : C:\\KRData\\db\\INFOFILE"}}));
}

TEST_F(ProbeTest, KaromatFiles) {
  products_.Karomat();
  Make<clsVLMKaromat>()->FileInformation();
  const Lines& lines = report_.Lines();
  // The layout is 3 heading lines plus 34 component lines, ending with the absent KRRepair.exe.
  ASSERT_EQ(lines.size(), 3 + 34u);
  EXPECT_TRUE(lines[3].starts_with("  -FileVer (Karomat32.EXE    ) : 0014.0012.0000.1412 ("))
      << lines[3];
  EXPECT_TRUE(lines[4].starts_with("  -FileVer (qdxGen.dll       ) : 0003.0001.0000.0005 ("))
      << lines[4];
  EXPECT_EQ(lines[36], "  -FileVer (KRRepair.exe     ) : not existing");
}

TEST_F(ProbeTest, KaromatDatabaseFolderChecks) {
  products_.Karomat();
  // DBInfo(true) runs every database block in a fixed order, ending with a second access-time
  // measurement.
  Make<clsVLMKaromat>()->DBInfo(true);
  const std::string db = "C:\\KRData\\db";
  // Three passes over KRDAT.MDB, each taking 257 ms on the stepping clock.
  const Lines speed = {"  -" + db + "\\KRDAT.MDB", "  -1) Time : 257 => 0,97 MByte per sec.",
                       "  -2) Time : 257 => 0,97 MByte per sec.",
                       "  -3) Time : 257 => 0,97 MByte per sec."};
  const std::string link = "  -Link (";
  EXPECT_EQ(
      report_.Lines(),
      Join({Head("Karomat DB Path Rights"),
            {"  -====> OK <===="},
            Head("Karomat DB-File-Access-Time (1)"),
            speed,
            Head("Karomat DBs available"),
            {"  -PRIVATE.MDB at :" + db + "\\PRIVATE.MDB",
             "  -PRIVATE.MDB at :C:\\KRData\\Sicherung\\PRIVATE.MDB",
             "  -STOCKS.MDB at :" + db + "\\STOCKS.MDB", "  -====> OK <===="},
            Head("Karomat DBs functional"),
            {"  -====> OK <==== (1,2 sek.)"},
            // The probe's clock moves one millisecond per reading.
            Head("Karomat DBs Write (fast)"),
            {"  -====> OK <==== (0,0 sek.)"},
            Head("Karomat DBs Write (refresh)"),
            {"  -====> OK <==== (0,0 sek.)"},
            Head("Karomat Private.MDB LINK"),
            {link + "DBP) = " + db + "\\PRIVATE.MDB", link + "PT)  = " + db + "\\PRIVATE.MDB",
             link + "OPI) = " + db + "\\PRIVATE.MDB", link + "PL)  = " + db + "\\PRIVATE.MDB",
             link + "STO) = " + db + "\\STOCKS.MDB", link + "SIN) = " + db + "\\STOCKS.MDB",
             "  -====> OK <===="},
            Head("Karomat DB-Statistic"),
            {"  -Count Computers   : 1", "  -Count PrintList   : 3", "  -Count OwnProducts : 1",
             "  -Count Lables      : 2", "  -Count SearchTable : 3", "  -Count LogIns      : 3",
             "  -Count LogIns 2    : 2", "  -Count LogIn Log   : 2", "  -====> OK <===="},
            Head("Karomat DB-Dump"),
            {"  -Computers      : KDNR = ", "  -Private        : M-CID = KR-0815",
             "  -Private        : M-CompName = KASSE-2", "  -Private        : LogIn-COUNT = 3",
             "ok-Last Change In Base  : 12/3/2026", "  -Prev. Mastering: 1412.3"},
            Head("Karomat DB-Path-UNC"),
            {"  -lokal", "  -" + db, "  -C:\\KRDATA\\DB", "  -====> OK <===="},
            Head("Karomat DB-File-Access-Time (2)"),
            speed}));
  // The test file of the rights check is gone again, and the databases are as many as before.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(machine_.Host("KRData/db")),
                          std::filesystem::directory_iterator{}),
            5);
}

TEST_F(ProbeTest, KaromatChecksReportWhatIsMissing) {
  products_.Karomat();
  std::filesystem::remove(machine_.Host("KRData/db/STOCKS.MDB"));
  std::filesystem::remove(machine_.Host("KRData/db/PRIVATE.MDB"));
  // With both databases gone from db, only the backup PRIVATE.MDB is listed and the check fails.
  EXPECT_FALSE(Make<clsVLMKaromat>()->TestDBsAvailable("C:\\KRData\\db"));
  EXPECT_EQ(
      report_.Lines(),
      Join({Head("Karomat DBs available"),
            {"  -PRIVATE.MDB at :C:\\KRData\\Sicherung\\PRIVATE.MDB", ">>-====> FAILED <===="}}));
  // A missing folder, a share that no drive maps and a drive that is not connected.
  for (const std::string path : {"C:\\Fehlt", "\\\\nirgends\\daten", "Q:\\Daten"}) {
    report_.Clear();
    // Each bad Data-Path is checked through its db subfolder, where the test file cannot be
    // opened.
    machine_.Text(hkey::LocalMachine, clsVLMKaromat::kKey, "Data-Path", path);
    EXPECT_FALSE(Make<clsVLMKaromat>()->TestPathRights());
    // The probes' clock names the test file.
    std::vector<std::string> lines = report_.Lines();
    ASSERT_FALSE(lines.empty());
    // The test file's name comes from clock digits, so they are replaced with N before comparing.
    lines.back() = std::regex_replace(lines.back(), std::regex("[0-9]+\\.tst"), "N.tst");
    EXPECT_EQ(lines, Join({Head("Karomat DB Path Rights"),
                           {">>-====> FAILED <====",
                            ">>-Error while opening " + path + "\\db\\N.tst for access WRITE"}}));
  }

  // A full disk: the file was made, its write failed; that is said, and the file goes again.
  machine_.Text(hkey::LocalMachine, clsVLMKaromat::kKey, "Data-Path", "C:\\KRData");
  report_.Clear();
  // Writes fail with ENOSPC after the file has been created. Heal restores the disk, so later file
  // operations in the test work.
  machine_.Disk().Fail(testing::FailingFileSystem::Operation::WriteAt, ENOSPC);
  EXPECT_FALSE(Make<clsVLMKaromat>()->TestPathRights());
  machine_.Disk().Heal();
  std::vector<std::string> lines = report_.Lines();
  ASSERT_FALSE(lines.empty());
  lines.back() = std::regex_replace(lines.back(), std::regex("[0-9]+\\.tst"), "N.tst");
  EXPECT_EQ(lines.back(), ">>-Error while writing C:\\KRData\\db\\N.tst");
  // No .tst file may remain after the failed write.
  for (const auto& entry : std::filesystem::directory_iterator(machine_.Host("KRData/db"))) {
    EXPECT_NE(entry.path().extension(), ".tst") << entry.path();
  }
}

// ---- universal names ----

TEST_F(ProbeTest, UncForms) {
  std::filesystem::create_directories(machine_.Host("Daten/Karomat/db"));
  // M: maps to a share on this very host, while N: maps to another machine.
  rig_.drives.mapped = {{"N:", "\\\\nas\\daten"}, {"M:", "\\\\BUERO-PC\\daten"}};
  // The smb.conf share KR covers Daten/Karomat, so a local path below it gets a universal name
  // through BUERO-PC.
  std::ofstream(machine_.Folder() + "/smb.conf")
      << "[global]\n[KR]\n  path = " << machine_.Host("Daten/Karomat") << "\n";
  const std::string advice =
      "  -Es wurden festgestellt, dass N:\\KR\\db ein Netzwerk-Laufwerk ist. Es wird dringend "
      "davon abgeraten, das QDXDATA-Verzeichnis auf einem Netzwerk-Laufwerk zu nutzen. Bei einer "
      "Client-Installation sollten Sie das Setup-Programm im Pfad ''\\\\NAS\\DATEN\\KR\\DB\\Client "
      "Setup'' durchführen und nicht das Netzwerk-Laufwerk ''\\\\NAS\\DATEN\\KR\\DB'' verwenden. "
      "Bei einer Master-Installation sollten Sie ''\\\\NAS\\DATEN\\KR\\DB'' als Ziel für das "
      "QDXDATA-Verzeichnis angeben.";
  const struct {
    std::string path;
    bool passes;
    // In the cases, Karomatik is not inside the shared Karomat folder and so stays a local drive
    // path, only uppercased. M: counts as local because its server is this host, and only N:
    // fails, with the German advice naming the uppercased universal path.
    Lines lines;
  } cases[] = {
      {"\\\\srv\\kr\\db",
       true,
       {"  -remote", "  -\\\\srv\\kr\\db", "  -\\\\SRV\\KR\\DB", "  -====> OK <===="}},
      {"C:\\Daten\\Karomat\\db",
       true,
       {"  -lokal", "  -C:\\Daten\\Karomat\\db", "  -\\\\BUERO-PC\\KR\\DB", "  -====> OK <===="}},
      {"C:\\Daten\\Karomatik\\db",
       true,
       {"  -lokal", "  -C:\\Daten\\Karomatik\\db", "  -C:\\DATEN\\KAROMATIK\\DB",
        "  -====> OK <===="}},
      // Letter for letter: "ü" becomes "Ü", "ß" stays.
      {"C:\\Büro\\Größe",
       true,
       {"  -lokal", "  -C:\\Büro\\Größe", "  -C:\\BÜRO\\GRÖßE", "  -====> OK <===="}},
      {"M:\\KR\\db",
       true,
       {"  -lokal", "  -M:\\KR\\db", "  -\\\\BUERO-PC\\DATEN\\KR\\DB", "  -====> OK <===="}},
      {"N:\\KR\\db",
       false,
       {"  -net share", "  -N:\\KR\\db", "  -\\\\NAS\\DATEN\\KR\\DB",
        "  -====> FAILED <====", advice}},
  };
  for (const auto& c : cases) {
    report_.Clear();
    EXPECT_EQ(Make<clsVLMKaromat>()->TestUncPath(c.path), c.passes) << c.path;
    EXPECT_EQ(report_.Lines(), Join({Head("Karomat DB-Path-UNC"), c.lines})) << c.path;
  }
  // The second lookup fails: no universal name, a network drive all the same.
  rig_.drives.failSecondLookup = true;
  report_.Clear();
  EXPECT_FALSE(Make<clsVLMKaromat>()->TestUncPath("N:\\KR\\db"));
  EXPECT_EQ(report_.Lines()[3], "  -net share");
  EXPECT_EQ(report_.Lines()[5], "  -");
  EXPECT_EQ(report_.Lines()[6], "  -====> FAILED <====");
}

TEST_F(ProbeTest, UncNameOfTheOlderFamilyAndOfOtherPaths) {
  rig_.drives.mapped = {{"N:", "\\\\nas\\daten"}};
  // With the older family (false), a mapped drive letter is replaced by its share, a local path
  // without a share comes back as it is, and a relative path stays unchanged.
  EXPECT_EQ(modMain::GetUncName("N:\\KR", rig_.drives, shares_, "buero-pc", false),
            "\\\\nas\\daten\\KR");
  EXPECT_EQ(modMain::GetUncName("C:\\KR", rig_.drives, shares_, "buero-pc", false), "C:\\KR");
  EXPECT_EQ(modMain::GetUncName("KR\\db", rig_.drives, shares_, "buero-pc", true), "KR\\db");
}

// ---- the general component at start-up and the topics ----

TEST_F(ProbeTest, TheKaromatServerComesFromTheKeptObjects) {
  products_.Karomat("http://kr.velmora.example/kr32/");
  clsInformation information(information_);
  // Without kept objects the server text is empty: this computer's own address.
  EXPECT_EQ(information.GetIP("KR"), "198.18.0.2");
  clsVLMKaromat probe(probes_);
  // Once the crypt, structure and registry objects of a Karomat probe are kept, the server URL is
  // read from the Karomat key, and its host resolves to 198.18.0.9.
  app_.KaromatObjects = {probe.GetCryptObj(), probe.GetStrucObj(), probe.GetRegistryObj()};
  ASSERT_TRUE(app_.KaromatObjects.crypt && app_.KaromatObjects.registry);
  EXPECT_EQ(information.GetIP("KR"), "198.18.0.9");
}

// A probe whose answer to the component's challenge is wrong gets no identity object.
TEST_F(ProbeTest, ARefusedCreatorHasNoComputerID) {
  class Stranger : public clsVLMFV {
   public:
    using clsVLMFV::clsVLMFV;
    // A fixed answer replaces the real reply to the challenge, so the identity object is refused
    // with code 70.
    void Identify(std::string& text) override { text = "00000000"; }
  };
  products_.Fluvero();
  Stranger probe(probes_);
  probe.SetReport(&report_);
  probe.StandardInfos(true);
  EXPECT_EQ(report_.Lines().back(), ">>-Computer-ID : gen-object not creatable (70)");
}

// The test file of the rights check is written and read, but cannot be deleted (a file
// mounted over it, in a mount namespace of a child process): the check passes all the same.
TEST_F(ProbeTest, AnUndeletableTestFileStillPassesTheRightsCheck) {
  products_.Karomat();
  // The first reading of the probe's clock names the test file.
  const std::string target = machine_.Host("KRData/db/5001.tst");
  std::ofstream(target) << "";
  std::ofstream(folder_.Path() + "/other") << "";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // In the child, unshare gives it its own mount namespace, and making "/" recursively private
  // keeps the bind mount from reaching the parent. Binding a file over the target makes it a mount
  // point, which Linux refuses to unlink. Exit code 77 means the setup failed. _exit is used so
  // the child runs no gtest or atexit teardown.
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
        mount((folder_.Path() + "/other").c_str(), target.c_str(), nullptr, MS_BIND, nullptr)) {
      _exit(77);
    }
    const bool passed = Make<clsVLMKaromat>()->TestPathRights();
    const bool kept = std::filesystem::exists(target);
    // Passes only if the check succeeded, the file is still there and the block ended with OK.
    _exit(passed && kept && report_.Lines().back() == "  -====> OK <====" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // Without permission to build a mount namespace the test is skipped rather than failed.
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace can be made here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(ProbeTest, TheProductTopicsOfTheInterpreter) {
  products_.TAV().Fluvero();
  // Fill registers the product topics with the interpreter's topic table, which the information
  // services already point to.
  ProductTopics::Fill(topics_, probes_);
  clsInformation information(information_);
  information.SetReport(&report_);
  EXPECT_EQ(information.Information("TAVFILES", true, true), "");
  // The topic is found even in lower case. Both calls return an empty string and write into the
  // report.
  EXPECT_EQ(information.Information("fluvero", true, false), "");
  const Lines& lines = report_.Lines();
  // "TAV Files" gives 3 heading lines plus one file line, and Fluvero without write mode gives 3
  // heading lines plus two path lines.
  ASSERT_EQ(lines.size(), 4u + 5u);
  // The middle of the three heading lines carries the title.
  EXPECT_EQ(lines[1], ReportLines::Header("TAV Files"));
  EXPECT_EQ(Lines(lines.begin() + 4, lines.end()),
            Join({Head("Fluvero-INFORMATION"),
                  {"  -Program Path : C:\\Programme\\Fluvero", "  -Data Path : C:\\FVData"}}));
}

}  // namespace
}  // namespace velmora
