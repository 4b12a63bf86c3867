/*
 * Tests Connection, Recordset, Catalog and Workgroup against databases a fixture lays out in
 * C:\KRData\db on a test machine, opened through Access ODBC and Jet OLE DB connection texts. The
 * expected error numbers and texts are Jet's, from failed opens through broken links and held
 * files to refused statements; the tests read Errors() right after each failing call and expect
 * one entry. Recordsets read forward over one query and keep their rows after their connection
 * closes, and the workgroup tests reach the account table through its SQLite handle.
 */
#include "db/Connection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <set>

#include "base/DateTime.h"
#include "db/Catalog.h"
#include "db/DatabaseFile.h"
#include "db/Recordset.h"
#include "db/Workgroup.h"
#include "fixtures/KaromatDatabases.h"
#include "fixtures/TestMachine.h"

namespace velmora {
namespace {

using namespace std::string_literals;
using testing::KaromatDatabases;

constexpr const char* kOdbc = "DRIVER={Microsoft Access Driver (*.mdb)};";

// Karomat's databases in C:\KRData\db of a test machine.
class ConnectionTest : public ::testing::Test {
 protected:
  // SetUp runs before each test, so every test gets freshly built databases and may change them
  // freely.
  void SetUp() override { databases_.Build(DateTime{2026, 12, 13}.ToSerial(), 10); }

  // The Access driver's text for a database of the db folder with the tool's login.
  static std::string Text(const std::string& database,
                          const std::string& password = "{Kr;Pw'1}}}") {
    // The default password is written in braces with a doubled closing brace, so the password the
    // connection sees ends in one brace and holds a semicolon and a quote.
    return std::string(kOdbc) + "DBQ=C:\\KRData\\db\\" + database +
           ";UID=KRService;PWD=" + password + ";SYSTEMDB=C:\\KRData\\db\\KRSEC.MDW;";
  }

  // Lists the host-side files of the db folder, so a test can check that failed opens and closed
  // transactions leave no file behind.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(machine_.Host("KRData/db"))) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // The first value of a query on a connection of its own.
  std::string First(const std::string& database, const std::string& sql) {
    // Opens by connection text, not on a test's Connection, so the value is read by a connection
    // other than the one that changed it; a null value reads as <null>.
    Recordset records;
    EXPECT_TRUE(records.Open(sql, Text(database), machine_.Paths())) << sql;
    return records.Value(0).value_or("<null>");
  }

  testing::TestMachine machine_;
  // Declared after machine_, so it is built once the machine exists; the member order matters.
  KaromatDatabases databases_{machine_};
};

// Each way a database fails to open gives Jet's error, and none of them leaves a file behind.
TEST_F(ConnectionTest, OpenFailuresAnswerAsJet) {
  // The s suffix keeps the embedded zero bytes; the file is 4 + 15 + 1 + 200 = 220 bytes, the size
  // checked at the end.
  machine_.File("KRData/db/ALT.MDB", "\0\1\0\0Standard Jet DB\0"s + std::string(200, 'j'));
  machine_.File("KRData/db/TEXT.MDB", "Keine Datenbank\n");
  machine_.File("KRData/db/LEER.MDB", "");
  machine_.File("KRData/db/KAPUTT.MDB", "SQLite format 3\0"s + std::string(4000, '\xFF'));
  const std::set<std::string> before = Files();
  const std::string wrongLogin = std::string(kOdbc) +
                                 "DBQ=C:\\KRData\\db\\KRDAT.MDB;UID=KRService;PWD=falsch;"
                                 "SYSTEMDB=C:\\KRData\\db\\KRSEC.MDW;";
  // Each case has the expected error number and, where not empty, the exact description; empty
  // descriptions are not compared.
  const struct {
    std::string text;
    int32_t number;
    std::string description;
  } cases[] = {
      {Text("FEHLT.MDB"), 3024, "Could not find file 'C:\\KRData\\db\\FEHLT.MDB'."},
      {std::string(kOdbc) + "DBQ=C:\\KRData\\nicht\\KRDAT.MDB;", 3044,
       "'C:\\KRData\\nicht' is not a valid path. Make sure that the path name is spelled "
       "correctly and that you are connected to the server on which the file resides."},
      {std::string(kOdbc) + "DBQ=Q:\\db\\KRDAT.MDB;", 3044, ""},
      {std::string(kOdbc) + "DBQ=KRDAT.MDB;", 3044, ""},
      {Text("ALT.MDB"), 3343,
       "Access-Datenbank im Jet-Format: auf diesem System nicht lesbar: "
       "'C:\\KRData\\db\\ALT.MDB'"},
      // The database's format is read before the workgroup is looked for, and a workgroup file
      // in Jet's format is named as such.
      {std::string(kOdbc) + "DBQ=C:\\KRData\\db\\ALT.MDB;SYSTEMDB=C:\\KRData\\db\\NO.MDW;", 3343,
       ""},
      {std::string(kOdbc) + "DBQ=C:\\KRData\\db\\KRDAT.MDB;SYSTEMDB=C:\\KRData\\db\\ALT.MDB;", 3343,
       "Access-Datenbank im Jet-Format: auf diesem System nicht lesbar: "
       "'C:\\KRData\\db\\ALT.MDB'"},
      {Text("TEXT.MDB"), 3343, "Unrecognized database format 'C:\\KRData\\db\\TEXT.MDB'."},
      {Text("LEER.MDB"), 3343, ""},
      {Text("KAPUTT.MDB"), 3343, ""},
      {wrongLogin, 3029, "Not a valid account name or password."},
      {Text("KRDAT.MDB", "{kr;pw'1}}}"), 3029, ""},
      {std::string(kOdbc) + "DBQ=C:\\KRData\\db\\KRDAT.MDB;UID=Fremd;PWD=x;"
                            "SYSTEMDB=C:\\KRData\\db\\KRSEC.MDW;",
       3029, ""},
      // Without a workgroup file only Jet's default account gets in.
      {std::string(kOdbc) + "DBQ=C:\\KRData\\db\\KRDAT.MDB;UID=KRService;PWD=x;", 3029, ""},
      {std::string(kOdbc) + "DBQ=C:\\KRData\\db\\KRDAT.MDB;SYSTEMDB=C:\\KRData\\db\\NO.MDW;", 3028,
       ""},
      {std::string(kOdbc) + "DBQ=C:\\KRData\\db\\KRDAT.MDB;SYSTEMDB=C:\\KRData\\db\\TEXT.MDB;",
       3028, ""},
      // Other drivers go to the ODBC driver manager; a file of theirs must be on the machine.
      {"DRIVER={SQL Server};SERVER=db;DATABASE=kr;", -2147467259, ""},
      {"DRIVER={SQLite3};Database=Q:\\daten\\x.db;", 3044, ""},
      {"DRIVER={Microsoft Access Driver (*.mdb)};DBQ={C:\\x", -2147217900, ""},
  };
  // A fresh Connection per case, so no error or state carries over from the case before.
  for (const auto& test : cases) {
    Connection connection(machine_.Paths());
    EXPECT_FALSE(connection.Open(test.text)) << test.text;
    ASSERT_EQ(connection.Errors().size(), 1u) << test.text;
    EXPECT_EQ(connection.Errors()[0].number, test.number) << test.text;
    if (!test.description.empty()) {
      EXPECT_EQ(connection.Errors()[0].description, test.description) << test.text;
    }
    EXPECT_FALSE(connection.IsOpen());
    // A failed open keeps no connection text.
    EXPECT_EQ(connection.Text(), "");
  }
  // No failed open creates a file, not even one naming a missing workgroup or database.
  EXPECT_EQ(Files(), before);
  // ALT.MDB still has its 220 bytes, so reading its format did not rewrite it.
  EXPECT_EQ(std::filesystem::file_size(machine_.Host("KRData/db/ALT.MDB")), 220u);

  Connection admin(machine_.Paths());
  // UID=admin with no password and no SYSTEMDB opens, unlike KRService without a workgroup above.
  EXPECT_TRUE(admin.Open(std::string(kOdbc) + "DBQ=C:\\KRData\\db\\KRDAT.MDB;UID=admin;"));
  // Property names are matched without regard to case, and an unknown one reads as empty.
  EXPECT_EQ(admin.Property("DBMS Name"), "MS Jet");
  EXPECT_EQ(admin.Property("dbms version"), "04.00.0000");
  EXPECT_EQ(admin.Property("Other"), "");
}

TEST_F(ConnectionTest, TheOleDbFormOpensTheSameDatabase) {
  Connection connection(machine_.Paths());
  // The user name and the path differ in case from the ODBC texts and still match; the quoted
  // password can hold the semicolon, and the ODBC form's doubled brace is a single one here.
  ASSERT_TRUE(connection.Open(
      "PROVIDER=Microsoft.Jet.OLEDB.4.0;User ID=krservice;Password=\"Kr;Pw'1}\";"
      "Jet OLEDB:System Database=C:\\KRData\\db\\KRSEC.MDW;Data Source=C:\\krdata\\DB\\krdat.mdb"))
      << connection.Errors()[0].description;
  // Execute returns the number of rows changed, here the one AccessRights row with that ID.
  EXPECT_EQ(connection.Execute("UPDATE AccessRights SET FalseLogins = 0 WHERE AccessID=1000000"),
            1);
}

// Linked tables reach their source files through KRDAT.MDB, for reading and writing; their
// source is the catalog's "Link Datasource".
TEST_F(ConnectionTest, LinkedTablesReachTheirSources) {
  Connection connection(machine_.Paths());
  ASSERT_TRUE(connection.Open(Text("KRDAT.MDB")));
  // The update goes through KRDAT.MDB's link and lands in PRIVATE.MDB; the trailing blanks must
  // not matter.
  EXPECT_EQ(connection.Execute("UPDATE DBPropertiesPriv SET ValueOfProperty = 2 "
                               "WHERE NameOfProperty='M-Interval'   "),
            1);
  // Closed first, so First reads PRIVATE.MDB on a connection of its own.
  connection.Close();
  EXPECT_EQ(First("PRIVATE.MDB",
                  "SELECT ValueOfProperty FROM DBPropertiesPriv WHERE NameOfProperty='M-Interval'"),
            "2");
  EXPECT_EQ(First("KRDAT.MDB", "SELECT Count(*) FROM       StockInfo"), "2");

  ASSERT_TRUE(connection.Open(Text("KRDAT.MDB")));
  Catalog catalog(connection);
  // Table and property names are matched without regard to case: lables finds Lables, and the
  // lower-case property finds the same property.
  EXPECT_EQ(catalog.TableProperty("lables", Catalog::kLinkDatasource),
            "C:\\KRData\\db\\PRIVATE.MDB");
  EXPECT_EQ(catalog.TableProperty("StockInfo", "jet oledb:link datasource"),
            "C:\\KRData\\db\\STOCKS.MDB");
  // A table of KRDAT.MDB itself has an empty link source, and these lookups add no error.
  EXPECT_EQ(catalog.TableProperty("AccessRights", Catalog::kLinkDatasource), "");
  EXPECT_TRUE(connection.Errors().empty());
  // An unknown table and an unknown property both fail with 3265, each call leaving exactly one
  // error.
  for (const auto& [table, property] : {std::pair{"Fehlt", Catalog::kLinkDatasource},
                                        std::pair{"Lables", "Jet OLEDB:Link Provider String"}}) {
    EXPECT_FALSE(catalog.TableProperty(table, property));
    ASSERT_EQ(connection.Errors().size(), 1u);
    EXPECT_EQ(connection.Errors()[0].number, 3265);
  }
}

// A link whose source is gone opens, and a query through it names the missing file; a link
// under another name than its source table can be read but not written.
TEST_F(ConnectionTest, BrokenAndRenamedLinks) {
  std::filesystem::remove(machine_.Host("KRData/db/STOCKS.MDB"));
  // Each MSysLinks row gives link name, source file and source table, so Etiketten is Lables under
  // another name and Fremd points to a missing drive.
  databases_.Sql("KRDAT.MDB",
                 "INSERT INTO MSysLinks VALUES "
                 "('Etiketten', 'C:\\KRData\\db\\PRIVATE.MDB', 'Lables'),"
                 "('Fremd', 'Q:\\nirgends\\X.MDB', 'X')");
  Connection connection(machine_.Paths());
  ASSERT_TRUE(connection.Open(Text("KRDAT.MDB")));
  // The broken link fails only once a statement uses it, with 3024 naming the source file.
  EXPECT_FALSE(connection.Execute("SELECT * FROM StockInfo"));
  ASSERT_EQ(connection.Errors().size(), 1u);
  EXPECT_EQ(connection.Errors()[0].number, 3024);
  EXPECT_EQ(connection.Errors()[0].description,
            "Could not find file 'C:\\KRData\\db\\STOCKS.MDB'.");
  EXPECT_FALSE(connection.Execute("SELECT * FROM Fehlt"));
  // A name that is neither a link nor a local table fails with 3078.
  EXPECT_EQ(connection.Errors()[0].number, 3078);
  // A table of a linked database that no link names is out of reach, whichever way it is named.
  databases_.Sql("PRIVATE.MDB", "CREATE TABLE Geheim (x INTEGER)");
  // Opened after Geheim was created, so this connection sees it in PRIVATE.MDB and must still
  // refuse it.
  Connection fresh(machine_.Paths());
  ASSERT_TRUE(fresh.Open(Text("KRDAT.MDB")));
  for (const char* sql : {"SELECT Count(*) FROM Geheim", "SELECT x FROM link1.Geheim",
                          "DELETE FROM link1.Geheim", "SELECT * FROM Geheim"}) {
    EXPECT_FALSE(fresh.Execute(sql)) << sql;
  }
  // The description checked is the last statement's, naming the table as written there.
  EXPECT_EQ(fresh.Errors()[0].description,
            "The Microsoft Jet database engine cannot find the input table or query 'Geheim'. "
            "Make sure it exists and that its name is spelled correctly.");
  // The catalog still reports the source of a link whose file is on a missing drive.
  EXPECT_EQ(Catalog(connection).TableProperty("Fremd", Catalog::kLinkDatasource),
            "Q:\\nirgends\\X.MDB");

  Recordset records;
  ASSERT_TRUE(records.Open("SELECT Caption FROM Etiketten ORDER BY ID", connection));
  EXPECT_EQ(records.Value(0), "Regal A");
  // Writing through a link named unlike its source table fails.
  EXPECT_FALSE(connection.Execute("UPDATE Etiketten SET Caption = 'x'"));
  // None of the failed statements created STOCKS.MDB again.
  EXPECT_FALSE(std::filesystem::exists(machine_.Host("KRData/db/STOCKS.MDB")));
}

// A source database that is there without the linked table: the table is what is missing.
TEST_F(ConnectionTest, ALinkedTableMissingFromItsSource) {
  databases_.Sql("PRIVATE.MDB", "DROP TABLE Lables");
  Connection connection(machine_.Paths());
  ASSERT_TRUE(connection.Open(Text("KRDAT.MDB")));
  EXPECT_FALSE(connection.Execute("SELECT * FROM Lables"));
  ASSERT_EQ(connection.Errors().size(), 1u);
  EXPECT_EQ(connection.Errors()[0].number, 3078);
  // Only the table's name is looked for in the description, not its full wording.
  EXPECT_NE(connection.Errors()[0].description.find("'Lables'"), std::string::npos)
      << connection.Errors()[0].description;
}

// A database another program holds exclusively answers "file already in use", naming the file,
// when opened and through a link; once it is free again it opens.
TEST_F(ConnectionTest, AHeldDatabaseIsInUse) {
  sqlite3* holder = nullptr;
  // A second SQLite connection on the host file holds it through an exclusive transaction until
  // the rollback below.
  ASSERT_EQ(sqlite3_open(machine_.Host("KRData/db/PRIVATE.MDB").c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const DbError inUse{3045, "Could not use 'C:\\KRData\\db\\PRIVATE.MDB'; file already in use."};
  // Two attempts in a row: a failed open must not change the answer of the next.
  for (int attempt = 0; attempt < 2; ++attempt) {
    Connection connection(machine_.Paths());
    EXPECT_FALSE(connection.Open(Text("PRIVATE.MDB")));
    ASSERT_EQ(connection.Errors().size(), 1u);
    EXPECT_EQ(connection.Errors()[0].number, inUse.number);
    EXPECT_EQ(connection.Errors()[0].description, inUse.description);
  }
  Connection linked(machine_.Paths());
  ASSERT_TRUE(linked.Open(Text("KRDAT.MDB")));
  EXPECT_FALSE(linked.Execute("SELECT * FROM Lables"));
  ASSERT_EQ(linked.Errors().size(), 1u);
  // Through the link the same description names PRIVATE.MDB.
  EXPECT_EQ(linked.Errors()[0].description, inUse.description);

  // Ending the transaction and closing the handle frees the file, so the next open succeeds.
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  Connection freed(machine_.Paths());
  EXPECT_TRUE(freed.Open(Text("PRIVATE.MDB")));
}

TEST_F(ConnectionTest, RecordsetsReadForwardOnly) {
  Connection connection(machine_.Paths());
  ASSERT_TRUE(connection.Open(Text("PRIVATE.MDB")));
  Recordset records;
  ASSERT_TRUE(records.Open("SELECT ID, Name, Printed FROM PrintList ORDER BY ID", connection));
  EXPECT_EQ(records.GetState(), Recordset::Opened);
  ASSERT_EQ(records.FieldCount(), 3u);
  EXPECT_EQ(records.Field(1).name, "Name");
  // FieldIndex ignores case and returns nothing for an unknown field, while Field with an index
  // past the last throws.
  EXPECT_EQ(records.FieldIndex("printed"), 2u);
  EXPECT_FALSE(records.FieldIndex("Fehlt"));
  EXPECT_THROW(records.Field(3), std::exception);
  // Dates come back as dates whether stored as day serials or as ISO text.
  std::vector<std::string> rows;
  for (; !records.Eof(); records.MoveNext()) {
    rows.push_back(records.Value(0).value_or("") + "|" + records.Value(1).value_or("") + "|" +
                   records.Value(2).value_or("<null>"));
  }
  // Both stored forms read back as dates; a date with no time part shows only the date, and the
  // empty Printed of row 2 is null.
  EXPECT_EQ(rows, (std::vector<std::string>{"1|Rechnung|2026-12-04 06:00:00", "2|Etikett|<null>",
                                            "3|Lieferschein|2026-11-30"}));
  // MoveNext past the end fails with 3021 and leaves no current value.
  EXPECT_FALSE(records.MoveNext());
  EXPECT_EQ(records.Errors()[0].number, 3021);
  EXPECT_FALSE(records.Value(0));

  // TOP 0 returns no rows, so the recordset is at Eof at once, yet its fields and their
  // auto-increment flags are known.
  ASSERT_TRUE(records.Open("select TOP 0 * FROM PrintList", connection));
  EXPECT_TRUE(records.Eof());
  ASSERT_EQ(records.FieldCount(), 3u);
  EXPECT_TRUE(records.Field(0).autoIncrement);
  EXPECT_FALSE(records.Field(1).autoIncrement);

  // An unknown column fails the open with 3061 and leaves the recordset Closed.
  EXPECT_FALSE(records.Open("SELECT Fehlt FROM PrintList", connection));
  EXPECT_EQ(records.GetState(), Recordset::Closed);
  EXPECT_EQ(records.Errors()[0].number, 3061);
  // A recordset keeps reading what it opened when its connection is closed meanwhile.
  ASSERT_TRUE(records.Open("SELECT Name FROM PrintList ORDER BY ID", connection));
  connection.Close();
  // The first row was current, so one MoveNext reaches row 2, read after the connection closed.
  EXPECT_TRUE(records.MoveNext());
  EXPECT_EQ(records.Value(0), "Etikett");
  // Opening on a closed connection fails with 3704.
  EXPECT_FALSE(records.Open("SELECT 1", connection));
  EXPECT_EQ(records.Errors()[0].number, 3704);
}

// The key the database assigns is the only integer key of its table, with or without
// AUTOINCREMENT; a key made of several columns is not.
TEST_F(ConnectionTest, AutoIncrementFields) {
  // A key of two columns, so that neither of them may count as auto-increment.
  databases_.Sql("KRDAT.MDB", "CREATE TABLE Pair (A INTEGER, B INTEGER, PRIMARY KEY (A, B))");
  Connection connection(machine_.Paths());
  ASSERT_TRUE(connection.Open(Text("KRDAT.MDB")));
  const struct {
    const char* sql;
    bool autoIncrement;
  } cases[] = {
      {"SELECT AccessID FROM AccessRights", true},   {"SELECT LogInID FROM SecLogins", true},
      {"SELECT computerid FROM SecLogins", false},   {"SELECT A FROM Pair", false},
      {"SELECT Max(LogInID) FROM SecLogins", false}, {"SELECT ID FROM Lables", true}};
  // Max over the key is an expression and so not auto-increment; Lables is reached through its
  // link and still reports its key.
  for (const auto& test : cases) {
    Recordset records;
    ASSERT_TRUE(records.Open(test.sql, connection)) << test.sql;
    EXPECT_EQ(records.Field(0).autoIncrement, test.autoIncrement) << test.sql;
  }
}

TEST_F(ConnectionTest, StatementsAndTransactions) {
  Connection connection(machine_.Paths());
  ASSERT_TRUE(connection.Open(Text("KRDAT.MDB")));
  EXPECT_EQ(connection.Execute("INSERT INTO SecLogins (computerid) VALUES ('NEU')"), 1);
  Recordset identity;
  ASSERT_TRUE(identity.Open("SELECT @@IDENTITY AS MyIdentity", connection));
  // SecLogins starts with three rows, and @@IDENTITY gives the key of the row just inserted, here
  // 4.
  EXPECT_EQ(identity.Value(0), "4");
  // A query returns -1 rather than a row count, while an update matching nothing returns 0.
  EXPECT_EQ(connection.Execute("SELECT * FROM SecLogins"), -1);
  EXPECT_EQ(connection.Execute("UPDATE SecLogins SET computerid = 'X' WHERE 1=0"), 0);

  // One statement only; attaching files is not a statement's business.
  EXPECT_FALSE(connection.Execute("UPDATE SecLogins SET computerid = 'A'; DELETE FROM SecLogins"));
  // Two statements in one call fail with 3142.
  EXPECT_EQ(connection.Errors()[0].number, 3142);
  EXPECT_FALSE(connection.Execute("ATTACH DATABASE 'C:\\neu.db' AS neu"));
  EXPECT_FALSE(connection.Execute("   "));
  // A statement of blanks alone fails with 3129.
  EXPECT_EQ(connection.Errors()[0].number, 3129);
  EXPECT_FALSE(connection.Execute("INSERT INTO AccessRights VALUES (1000000, 1)"));
  // Inserting an existing AccessID fails with 3022.
  EXPECT_EQ(connection.Errors()[0].number, 3022);

  ASSERT_TRUE(connection.BeginTrans());
  // Deletes the three original rows and the inserted one; the rollback brings all four back.
  EXPECT_EQ(connection.Execute("DELETE FROM SecLogins"), 4);
  ASSERT_TRUE(connection.RollbackTrans());
  // The rollback ended the first transaction, so another can start on the same connection.
  ASSERT_TRUE(connection.BeginWriteTrans());
  EXPECT_EQ(connection.Execute("DELETE FROM SecLogins WHERE computerid = 'NEU'"), 1);
  ASSERT_TRUE(connection.CommitTrans());
  // With no transaction open, a second commit fails.
  EXPECT_FALSE(connection.CommitTrans());
  connection.Close();
  // Three rows remain, since the committed delete removed only the inserted NEU row.
  EXPECT_EQ(First("KRDAT.MDB", "SELECT Count(*) FROM SecLogins"), "3");
  // No file beyond the four databases is left once the connection is closed.
  EXPECT_EQ(Files(),
            (std::set<std::string>{"KRDAT.MDB", "KRSEC.MDW", "PRIVATE.MDB", "STOCKS.MDB"}));
  // A closed connection fails statements with 3704.
  EXPECT_FALSE(connection.Execute("SELECT 1"));
  EXPECT_EQ(connection.Errors()[0].number, 3704);
}

// A long value with quotes is stored as it is, in the first record the condition selects.
TEST_F(ConnectionTest, UpdateFirstStoresTheValueAsItIs) {
  // 10000 characters and then a quote, so a value spliced into SQL text would end its literal
  // early.
  std::string value(10000, 'x');
  value += "' OR 1=1 --";
  Connection connection(machine_.Paths());
  ASSERT_TRUE(connection.Open(Text("KRDAT.MDB")));
  // Row 2 also holds KASSE-2 and so matches, yet only the first matching record, row 1, gets the
  // value, and one row is reported.
  EXPECT_EQ(connection.UpdateFirst("SecLogins", "computerid", "computerid = 'KASSE-2'", value), 1);
  connection.Close();
  EXPECT_EQ(First("KRDAT.MDB", "SELECT computerid FROM SecLogins WHERE LogInID = 1"), value);
  EXPECT_EQ(First("KRDAT.MDB", "SELECT computerid FROM SecLogins WHERE LogInID = 2"), "KASSE-2");
}

TEST_F(ConnectionTest, WorkgroupAccounts) {
  std::string detail;
  const auto file =
      DatabaseFile::Create(HostFileSystem::Host(), machine_.Host("KRData/db/NEU.MDW"), detail);
  // detail is printed if creating the workgroup file fails.
  ASSERT_TRUE(file) << detail;
  const Workgroup workgroup(file->Handle());
  EXPECT_EQ(workgroup.Login("Admin", ""), Workgroup::Check::Damaged);  // no table yet
  ASSERT_TRUE(workgroup.AddAccount("Anna", "alt", detail)) << detail;
  ASSERT_TRUE(workgroup.AddAccount("ANNA", "neu", detail)) << detail;
  // Names are matched without regard to case, so ANNA replaced Anna's password, while passwords
  // must match exactly.
  EXPECT_EQ(workgroup.Login("anna", "neu"), Workgroup::Check::Valid);
  EXPECT_EQ(workgroup.Login("anna", "alt"), Workgroup::Check::BadLogin);
  EXPECT_EQ(workgroup.Login("anna", "NEU"), Workgroup::Check::BadLogin);
  EXPECT_EQ(workgroup.Login("otto", "neu"), Workgroup::Check::BadLogin);
  // An empty name, one of 65 characters and one holding a tab are all refused.
  for (const std::string& name : {""s, std::string(65, 'a'), "a\tb"s}) {
    EXPECT_FALSE(workgroup.AddAccount(name, "x", detail)) << name;
  }
  // The stored hash is no password, and a damaged row is no login.
  sqlite3_stmt* hash = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(file->Handle(), "SELECT Hash FROM Accounts", -1, &hash, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(hash), SQLITE_ROW);
  // The stored hash has 32 bytes.
  EXPECT_EQ(sqlite3_column_bytes(hash, 0), 32);
  sqlite3_finalize(hash);
  ASSERT_EQ(
      sqlite3_exec(file->Handle(), "UPDATE Accounts SET CostLog2 = 40", nullptr, nullptr, nullptr),
      SQLITE_OK);
  // With CostLog2 at 40 the row counts as damaged even for a wrong password, not as a bad login.
  EXPECT_EQ(workgroup.Login("anna", "neu2"), Workgroup::Check::Damaged);
  ASSERT_EQ(
      sqlite3_exec(file->Handle(), "UPDATE Accounts SET Salt = x'00'", nullptr, nullptr, nullptr),
      SQLITE_OK);
  // A one-byte salt makes the row damaged even for the right password.
  EXPECT_EQ(workgroup.Login("anna", "neu"), Workgroup::Check::Damaged);
}

}  // namespace
}  // namespace velmora
