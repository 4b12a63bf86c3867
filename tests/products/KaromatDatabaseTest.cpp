// The database tests of the article-management probe on Karomat's databases as the fixture
// builds them, each test breaking one piece.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "db/SqlArgument.h"
#include "fixtures/KaromatDatabases.h"
#include "fixtures/ProductFixture.h"
#include "fixtures/TestMachine.h"
#include "info/modDatabase.h"
#include "platform/machine/ToolSettings.h"
#include "platform/maker/GenIdentity.h"
#include "products/clsVLMKaromat.h"
#include "report/ReportLines.h"
#include "report/ReportText.h"
#include "support/ErrorLogSandbox.h"
#include "support/ProbeRig.h"
#include "support/ReportBlocks.h"
#include "support/ServicesRig.h"

namespace velmora {
namespace {

using testing::Head;
using testing::Join;
using testing::KaromatDatabases;
using testing::Lines;

constexpr const char* kDb = "C:\\KRData\\db";

// The lines of the outcome block of a failed functional or write test.
Lines Failed(const std::string& db, bool reinstall) {
  Lines lines = {
      ">>-====> FAILED <====",
      ">>-Es konnte keine ADO-Verbindung mit der Karomat-Datenbank hergestellt werden. Dieses "
      "Problem kann aus fehlerhaften Rechten auf dem Ziel-Verzeichnis " +
          db +
          " oder aus einer fehlerhaften Datenbank resultieren. Sie sollten in diesem Fall "
          "zunächst die Rechte in dem Verzeichnis " +
          db +
          " prüfen. Der Karomat geht davon aus, dass Vollzugriff für das gesamte Netzwerk ohne "
          "Authentifizierung besteht. Bitte wenden Sie sich an Ihren Administrator. Dieser "
          "sollte Ihnen die entsprechenden Rechte auf den Verzeichnis " +
          db + " einrichten können.",
      ">>-Eine fehlerhafte Datenbank können Sie im Hauptmenü dieses Programms reparieren "
      "lassen."};
  if (reinstall) {
    lines.push_back(
        ">>-Da der Fehler beim Zugriff auf die Datei KRDAT.MDB auftrat, könnte es "
        "notwendig sein, diese Datei (" +
        db + "\\KRDAT.MDB) zu löschen und den Karomat dann erneut zu installieren.");
  }
  return lines;
}

// A German machine with Karomat installed and its databases in C:\KRData\db; the information
// clock moves 1,234 ms per reading.
class KaromatDatabaseTest : public ::testing::Test {
 protected:
  KaromatDatabaseTest() { products_.Karomat(); }

  std::unique_ptr<clsVLMKaromat> Probe() {
    auto probe = std::make_unique<clsVLMKaromat>(rig_.Services());
    probe->SetReport(&report_);
    return probe;
  }

  clsInformation& Information() {
    information_ = std::make_unique<clsInformation>(services_);
    information_->SetReport(&report_);
    return *information_;
  }

  // The links of KRDAT.MDB to a table point to a copy of its database in C:\KRData\Kopie.
  void LinkToCopy(const std::string& database) {
    std::filesystem::create_directories(machine_.Host("KRData/Kopie"));
    std::filesystem::copy_file(machine_.Host("KRData/db/" + database),
                               machine_.Host("KRData/Kopie/" + database));
    databases_.Sql("KRDAT.MDB", "UPDATE MSysLinks SET SourceDatabase = 'C:\\KRData\\Kopie\\" +
                                    database + "' WHERE SourceDatabase LIKE '%" + database + "'");
  }

  void JetFile(const std::string& database) {
    using namespace std::string_literals;
    machine_.File("KRData/db/" + database, "\0\1\0\0Standard Jet DB\0"s + std::string(500, '\x05'));
  }

  testing::ErrorLogSandbox sandbox_;
  testing::TestMachine machine_;
  testing::ProductFixture products_{machine_};
  KaromatDatabases databases_{machine_};
  testing::ServicesRig host_{machine_, ","};
  int64_t tick_ = 0;
  clsInformation::Services InformationServices() {
    host_.now = [] { return DateTime{2026, 12, 13, 9, 8, 7}; };
    host_.tick = [this] { return tick_ += 1234; };
    return host_.Information();
  }
  clsInformation::Services services_ = InformationServices();
  testing::ProbeRig rig_{machine_, host_.fixedFacts, services_};
  std::unique_ptr<clsInformation> information_;
  ReportText report_;
};

// A workgroup file in Jet's own format (a real installation's): every case names the format
// and the file, none takes it for a missing workgroup.
TEST_F(KaromatDatabaseTest, AJetWorkgroupIsNamedOnEveryCase) {
  JetFile("KRSEC.MDW");
  EXPECT_FALSE(Information().TestDBsFunctional(kDb));
  size_t named = 0;
  for (const std::string& line : report_.Lines()) {
    EXPECT_EQ(line.find("(3028)"), std::string::npos) << line;
    if (line.find("(3343)Access-Datenbank im Jet-Format: auf diesem System nicht lesbar: "
                  "'C:\\KRData\\db\\KRSEC.MDW'") != std::string::npos) {
      ++named;
    }
  }
  EXPECT_EQ(named, 11u);
}

// A database another program holds exclusively: its cases and its links say the file is in
// use, naming it.
TEST_F(KaromatDatabaseTest, AHeldDatabaseIsInUseOnItsCases) {
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(machine_.Host("KRData/db/PRIVATE.MDB").c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(Information().TestDBsFunctional(kDb));
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  size_t inUse = 0;
  for (const std::string& line : report_.Lines()) {
    EXPECT_EQ(line.find("(3051)"), std::string::npos) << line;
    if (line.find("(3045)Could not use 'C:\\KRData\\db\\PRIVATE.MDB'; file already in use.") !=
        std::string::npos) {
      ++inUse;
    }
  }
  // The three cases of the file itself and the three of the links to it.
  EXPECT_EQ(inUse, 6u);
}

// A db path that does not exist: every case fails with its line, the whole outcome block
// follows, both write tests fail with all five labels, and no file or folder appears.
TEST_F(KaromatDatabaseTest, AMissingDbPathFailsEveryCase) {
  const std::string db = "C:\\KRData\\fehlt";
  EXPECT_FALSE(Information().TestDBsFunctional(db));
  Lines expected = Head("Karomat DBs functional");
  // Jet looks for the workgroup file first.
  const std::string open =
      ") NOT ABLE TO OPEN : (3028)Cannot start your application. The "
      "workgroup information file is missing or opened exclusively by "
      "another user.";
  const std::pair<const char*, const char*> cases[] = {
      {"  KRDAT.MDB (    AccessRights", "  KRDAT.MDB - 1"},
      {"  KRDAT.MDB (    CountryTable", "  KRDAT.MDB - 2"},
      {"  KRDAT.MDB (     SearchTable", "  KRDAT.MDB - 5"},
      {"PRIVATE.MDB (DBPropertiesPriv", "PRIVATE.MDB - 3"},
      {"PRIVATE.MDB (          Lables", "PRIVATE.MDB - 4"},
      {"PRIVATE.MDB (       PrintList", "PRIVATE.MDB - 4"},
      {" STOCKS.MDB (       StockInfo", " STOCKS.MDB - 5"},
      {"  KRDAT.MDB (DBVerInfoPrivate - LINKED", "LINK KRDAT.MDB - 6"},
      {"  KRDAT.MDB (DBPropertiesPriv - LINKED", "LINK KRDAT.MDB - 7"},
      {"  KRDAT.MDB (          Lables - LINKED", "LINK KRDAT.MDB - 8"},
      {"  KRDAT.MDB (       StockInfo - LINKED", "LINK KRDAT.MDB - 9"}};
  for (const auto& [table, label] : cases) {
    expected.push_back(">>-RS " + std::string(table) + open);
    expected.push_back(">>-" + std::string(label));
  }
  expected = Join({expected, Failed(db, true)});
  EXPECT_EQ(report_.Lines(), expected);

  for (const bool reopen : {false, true}) {
    report_.Clear();
    EXPECT_FALSE(Probe()->TestDBsWrite(db, reopen));
    EXPECT_EQ(report_.Lines(),
              Join({Head(reopen ? "Karomat DBs Write (refresh)" : "Karomat DBs Write (fast)"),
                    {">>-Error while :  KRDAT.MDB - 1", ">>-Error while :  KRDAT.MDB - 2",
                     ">>-Error while :  KRDAT.MDB - 3", ">>-Error while :PRIVATE.MDB - 4",
                     ">>-Error while :PRIVATE.MDB - 5"},
                    Failed(db, true)}));
  }
  EXPECT_FALSE(std::filesystem::exists(machine_.Host("KRData/fehlt")));
}

// Only the product's stock database fails: no advice to reinstall.
TEST_F(KaromatDatabaseTest, OnlyTheStockDatabaseFailing) {
  LinkToCopy("STOCKS.MDB");
  machine_.File("KRData/db/STOCKS.MDB", "");
  EXPECT_FALSE(Information().TestDBsFunctional(kDb));
  EXPECT_EQ(report_.Lines(),
            Join({Head("Karomat DBs functional"),
                  {">>-RS  STOCKS.MDB (       StockInfo) NOT ABLE TO OPEN : (3343)Unrecognized "
                   "database format 'C:\\KRData\\db\\STOCKS.MDB'.",
                   ">>- STOCKS.MDB - 5"},
                  Failed(kDb, false)}));
  EXPECT_EQ(std::filesystem::file_size(machine_.Host("KRData/db/STOCKS.MDB")), 0u);
}

// PRIVATE.MDB in Jet's format, its tables linked from a readable copy: the fast write reaches
// the table through KRDAT.MDB's link; the refresh write opens PRIVATE.MDB itself and fails.
TEST_F(KaromatDatabaseTest, FastWritesGoThroughTheLinkRefreshWritesOpenTheFile) {
  LinkToCopy("PRIVATE.MDB");
  JetFile("PRIVATE.MDB");
  EXPECT_TRUE(Probe()->TestDBsWrite(kDb, false));
  EXPECT_EQ(report_.Lines(),
            Join({Head("Karomat DBs Write (fast)"), {"  -====> OK <==== (0,0 sek.)"}}));

  report_.Clear();
  EXPECT_FALSE(Probe()->TestDBsWrite(kDb, true));
  EXPECT_EQ(report_.Lines(), Join({Head("Karomat DBs Write (refresh)"),
                                   {">>-Error while :PRIVATE.MDB - 4"},
                                   Failed(kDb, true)}));

  report_.Clear();
  EXPECT_FALSE(Information().TestDBsFunctional(kDb));
  const std::string jet =
      ") NOT ABLE TO OPEN : (3343)Access-Datenbank im Jet-Format: auf "
      "diesem System nicht lesbar: 'C:\\KRData\\db\\PRIVATE.MDB'";
  EXPECT_EQ(report_.Lines(),
            Join({Head("Karomat DBs functional"),
                  {">>-RS PRIVATE.MDB (DBPropertiesPriv" + jet, ">>-PRIVATE.MDB - 3",
                   ">>-RS PRIVATE.MDB (          Lables" + jet, ">>-PRIVATE.MDB - 4",
                   ">>-RS PRIVATE.MDB (       PrintList" + jet, ">>-PRIVATE.MDB - 4"},
                  Failed(kDb, true)}));
  // Jet's file is never written.
  EXPECT_EQ(std::filesystem::file_size(machine_.Host("KRData/db/PRIVATE.MDB")), 520u);
}

// A table that cannot be browsed to its end fails the extended case only.
TEST_F(KaromatDatabaseTest, ATableThatCannotBeBrowsed) {
  databases_.Sql("PRIVATE.MDB",
                 "DROP TABLE PrintList; CREATE TABLE Teile (n INTEGER);"
                 "INSERT INTO Teile VALUES (1), (2), (0);"
                 "CREATE VIEW PrintList AS SELECT n, "
                 "CASE WHEN n = 0 THEN abs(-9223372036854775807 - 1) END AS x "
                 "FROM Teile");
  EXPECT_FALSE(Information().RecordSetBuildable(kDb, "PRIVATE.MDB", "       PrintList", "KRSEC.MDW",
                                                KaromatDatabases::kUser,
                                                KaromatDatabases::kPassword, false, true));
  ASSERT_EQ(report_.Lines().size(), 1u);
  EXPECT_TRUE(report_.Lines()[0].starts_with(
      ">>-RS PRIVATE.MDB (       PrintList) NOT ABLE TO BROWSE : (-2147217900)"))
      << report_.Lines()[0];
  report_.Clear();
  EXPECT_TRUE(Information().RecordSetBuildable(kDb, "PRIVATE.MDB", "       PrintList", "KRSEC.MDW",
                                               KaromatDatabases::kUser, KaromatDatabases::kPassword,
                                               false, false));
  EXPECT_TRUE(report_.Lines().empty());
}

// The product base changed 61 days ago is current, 63 days ago it is not; the computer's own
// row gives its customer number.
TEST_F(KaromatDatabaseTest, TheDumpOfKeyValues) {
  const std::string id = GenIdentity(host_.fixedFacts, machine_.Root()).GetComputerID();
  for (const int days : {61, 63}) {
    report_.Clear();
    databases_.Build(DateTime{2026, 12, 13, 9, 8, 7}.ToSerial(), days);
    databases_.AddComputer(id, "4711");
    Probe()->TestDumpDB(kDb);
    // Shown as the machine (here an American one) shows a moment.
    const std::string changed = days == 61 ? "ok-Last Change In Base  : 10/13/2026 9:08:07 AM"
                                           : ">>-Last Change In Base  : 10/11/2026 9:08:07 AM";
    EXPECT_EQ(
        report_.Lines(),
        Join({Head("Karomat DB-Dump"),
              {"  -Computers      : KDNR = 4711", "  -Private        : M-CID = KR-0815",
               "  -Private        : M-CompName = KASSE-2", "  -Private        : LogIn-COUNT = 3",
               changed, "  -Prev. Mastering: 1412.3"}}));
  }
  // ISO text reads as a date as well, and text as the machine writes dates; anything else fails
  // the line. Here a German machine.
  const std::string international = "Control Panel\\International";
  machine_.Text(hkey::CurrentUser, international, "sShortDate", "dd.MM.yyyy")
      .Text(hkey::CurrentUser, international, "sTimeFormat", "HH:mm:ss");
  for (const auto& [stored, line] :
       {std::pair{"'2026-12-01'", "ok-Last Change In Base  : 01.12.2026"},
        std::pair{"'02.12.2026 14:30:00'", "ok-Last Change In Base  : 02.12.2026 14:30:00"},
        std::pair{"'03.12.2026'", "ok-Last Change In Base  : 03.12.2026"},
        std::pair{"'31.02.2026'", ">>-Last Change In Base  : 31.02.2026"},
        std::pair{"'12/01/2026'", ">>-Last Change In Base  : 12/01/2026"},
        std::pair{"'gestern'", ">>-Last Change In Base  : gestern"}}) {
    report_.Clear();
    databases_.Sql("KRDAT.MDB", std::string("DELETE FROM ProductBase;"
                                            "INSERT INTO ProductBase (LastChange) VALUES (") +
                                    stored + ")");
    Probe()->TestDumpDB(kDb);
    ASSERT_EQ(report_.Lines().size(), 9u);
    EXPECT_EQ(report_.Lines()[7], line);
  }
}

// With the wrong password every lookup fails: the dump says so, the links show their ERROR
// lines and empty destinations, and the link and statistic tests fail.
TEST_F(KaromatDatabaseTest, AWrongWorkgroupPassword) {
  machine_.Text(hkey::LocalMachine, ToolSettings::kKey, "KaromatDBPassword", "falsch");
  Information();  // the login is read anew
  Probe()->TestDumpDB(kDb);
  EXPECT_EQ(
      report_.Lines(),
      Join({Head("Karomat DB-Dump"),
            {"  -Computers      : KDNR = failed", "  -Private        : M-CID = failed",
             "  -Private        : M-CompName = failed", "  -Private        : LogIn-COUNT = failed",
             ">>-Last Change In Base  : failed", "  -Prev. Mastering: failed"}}));

  report_.Clear();
  EXPECT_FALSE(Probe()->TestDBsLINK(kDb));
  const std::string error =
      ">>-ERROR #3029 while resolving Link: Not a valid account name or password.";
  EXPECT_EQ(report_.Lines(),
            Join({Head("Karomat Private.MDB LINK"),
                  {error, "  -Link (DBP) = ", error, "  -Link (PT)  = ", error,
                   "  -Link (OPI) = ", error, "  -Link (PL)  = ", error, "  -Link (STO) = ", error,
                   "  -Link (SIN) = ", ">>-====> FAILED <===="}}));

  report_.Clear();
  EXPECT_FALSE(Probe()->TestDBStatistic(kDb));
  ASSERT_EQ(report_.Lines().size(), 3u + 8 + 2);
  EXPECT_EQ(report_.Lines()[3], "  -Count Computers   : ");
  EXPECT_EQ(report_.Lines()[11], ">>-====> FAILED <====");
  EXPECT_TRUE(report_.Lines()[12].starts_with(
      ">>-Es gab einen Fehler beim Zugriff auf Daten der KRDAT.MDB. Dieses Problem kann aus "
      "fehlerhaften Rechten auf dem Ziel-Verzeichnis C:\\KRData\\db oder"));
}

// A table the catalog does not know is an ERROR line with an empty destination, and it fails
// the link test; a count that fails the statistic shows empty.
TEST_F(KaromatDatabaseTest, AnUnresolvableLinkAndAFailingCount) {
  databases_.Sql("KRDAT.MDB", "DELETE FROM MSysLinks WHERE Name = 'OwnProductInfos'");
  EXPECT_FALSE(Probe()->TestDBsLINK(kDb));
  const Lines& lines = report_.Lines();
  ASSERT_EQ(lines.size(), 3u + 7 + 1);
  EXPECT_EQ(lines[5],
            ">>-ERROR #3265 while resolving Link: Item cannot be found in the "
            "collection corresponding to the requested name or ordinal.");
  EXPECT_EQ(lines[6], "  -Link (OPI) = ");
  EXPECT_EQ(lines[7], "  -Link (PL)  = C:\\KRData\\db\\PRIVATE.MDB");
  EXPECT_EQ(lines.back(), ">>-====> FAILED <====");

  report_.Clear();
  EXPECT_FALSE(Probe()->TestDBStatistic(kDb));
  EXPECT_EQ(report_.Lines()[5], "  -Count OwnProducts : ");
  EXPECT_EQ(report_.Lines()[6], "  -Count Lables      : 2");
  EXPECT_EQ(report_.Lines()[11], ">>-====> FAILED <====");
}

// Texts inside quoted literals have their quotes doubled, so a value with a quote is found
// rather than breaking the statement.
TEST_F(KaromatDatabaseTest, QuotesInsideLiterals) {
  databases_.AddComputer("O'Neil-1", "0815");
  const std::string where = "ComputerID = '" + BuildSQLArgument("O'Neil-1") + "'";
  EXPECT_EQ(where, "ComputerID = 'O''Neil-1'");
  std::optional<DbError> error;
  EXPECT_EQ(modDatabase::GetDBField(machine_.Paths(), kDb, "KRDAT.MDB", "Computers", "KDNR", where,
                                    "KRSEC.MDW", KaromatDatabases::kUser,
                                    KaromatDatabases::kPassword, &error),
            "0815");
  EXPECT_FALSE(error);
  EXPECT_EQ(modDatabase::GetDBField(machine_.Paths(), kDb, "KRDAT.MDB", "Computers", "KDNR",
                                    "ComputerID = 'O'Neil-1'", "KRSEC.MDW", KaromatDatabases::kUser,
                                    KaromatDatabases::kPassword, &error),
            "");
  EXPECT_TRUE(error);
  // The login's own ";" and "}" stay inside the values of the connection string.
  EXPECT_EQ(modDatabase::OdbcText("  C:\\db ", " KRDAT.MDB ", "KRSEC.MDW", "KRService", "a;b}"),
            "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=C:\\db\\KRDAT.MDB;DefaultDir=C:\\db\\;"
            "UID=KRService;PWD={a;b}}};SYSTEMDB=C:\\db\\KRSEC.MDW;");
}

// SetDBField reuses a connection it is given whatever database the call names, and closes it
// unless asked to keep it open.
TEST_F(KaromatDatabaseTest, SetDBFieldKeepsOrClosesItsConnection) {
  std::unique_ptr<Connection> connection;
  const auto set = [&](const char* database, const char* table, bool keepOpen) {
    return modDatabase::SetDBField(machine_.Paths(), "5", kDb, database, table, "FalseLogins",
                                   "AccessID=1000000", "KRSEC.MDW", KaromatDatabases::kUser,
                                   KaromatDatabases::kPassword, false, connection, keepOpen);
  };
  EXPECT_EQ(set("KRDAT.MDB", "AccessRights", true), "1");
  ASSERT_TRUE(connection);
  EXPECT_EQ(set("STOCKS.MDB", "AccessRights", true), "1");  // still KRDAT.MDB's connection
  EXPECT_EQ(set("KRDAT.MDB", "AccessRights", false), "1");
  EXPECT_FALSE(connection);
  EXPECT_EQ(set("STOCKS.MDB", "AccessRights", false), "0");
  EXPECT_EQ(set("KRDAT.MDB", "Fehlt", false), "0");
}

}  // namespace
}  // namespace velmora
