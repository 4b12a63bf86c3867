/*
 * Tests vlmCONADO, with each test run once per Provider. Each run reaches the same SQLite file
 * either through an Access-driver connection string or through a SQLite ODBC one. SetUp replaces
 * Daten/LAGER.MDB with a fresh database on every run. The ErrorLogSandbox collects error-log
 * entries, and Log joins them so tests can check what was logged and that passwords are masked.
 * The cases cover database type detection, statement retries, queries as text and as arrays,
 * literal quoting, list updates, transactions, the identity of inserted records (Jet only) and the
 * handing out of flagged values under two threads.
 */
#include "db/vlmCONADO.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <thread>

#include "base/VbError.h"
#include "db/DatabaseFile.h"
#include "fixtures/TestMachine.h"
#include "support/ErrorLogSandbox.h"

namespace velmora {
namespace {

// One database file, reached through the Access driver (SQLite provider) or through the ODBC
// driver manager with the SQLite ODBC driver.
enum class Provider { Jet, Odbc };

class vlmCONADOTest : public ::testing::TestWithParam<Provider> {
 protected:
  void SetUp() override {
    // An empty file is written and then removed, so Create below starts where no file exists.
    machine_.File("Daten/LAGER.MDB", "");
    std::filesystem::remove(machine_.Host("Daten/LAGER.MDB"));
    std::string detail;
    auto file =
        DatabaseFile::Create(HostFileSystem::Host(), machine_.Host("Daten/LAGER.MDB"), detail);
    ASSERT_TRUE(file) << detail;
    ASSERT_EQ(sqlite3_exec(file->Handle(), kSchema, nullptr, nullptr, nullptr), SQLITE_OK);
  }

  std::string Text() const {
    // Both strings name C:\Daten\LAGER.MDB; only the driver keywords differ, and expectations that
    // depend on the driver branch on GetParam.
    return GetParam() == Provider::Jet
               ? "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=C:\\Daten\\LAGER.MDB;UID=Admin;"
               : "DRIVER={SQLite3};Database=C:\\Daten\\LAGER.MDB;Timeout=2000;";
  }

  std::unique_ptr<vlmCONADO> Open() {
    // Setting the connection string is the call at which opening happens; a failed open is logged
    // here, as the password test shows.
    auto connection = std::make_unique<vlmCONADO>(machine_.Paths());
    connection->ConnectionString(Text());
    return connection;
  }

  std::string Log() const {
    std::string all;
    for (const std::string& entry : sandbox_.Entries()) all += entry;
    return all;
  }

  // Items uses an AUTOINCREMENT key, so its rows get IDs 1 and 2, and the first row's Note is
  // NULL. Codes is WITHOUT ROWID and has no hidden row number, which the identity test relies on.
  static constexpr const char* kSchema =
      "CREATE TABLE Items (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Amount REAL, "
      "Flag INTEGER, Note TEXT);"
      "INSERT INTO Items (Name, Amount, Flag, Note) VALUES ('Schraube', 1.5, 0, NULL),"
      " ('Mutter', 2, 0, 'M8');"
      "CREATE TABLE Codes (Nr INTEGER PRIMARY KEY, Name TEXT) WITHOUT ROWID;";

  testing::ErrorLogSandbox sandbox_;
  testing::TestMachine machine_;
};

TEST_P(vlmCONADOTest, OpeningDecidesTheDatabaseType) {
  const auto connection = Open();
  EXPECT_EQ(connection->ConnectionString(), Text());
  EXPECT_EQ(connection->DataBaseType(), GetParam() == Provider::Jet ? 1 : 2);
  EXPECT_EQ(connection->IdentityMode(), GetParam() == Provider::Jet ? 0 : -1);
  EXPECT_TRUE(connection->Caching(1));
  EXPECT_FALSE(connection->Caching(2));
  EXPECT_EQ(connection->DatabaseCheck(3), 1);
  EXPECT_EQ(connection->DatabaseMaintenance(3), 1);
  // Setting an empty string is accepted without a logged error, which the check below confirms.
  connection->ConnectionString("");
  EXPECT_EQ(connection->ConnectionString(), "");
  EXPECT_TRUE(Log().empty()) << Log();
}

TEST_P(vlmCONADOTest, AFailedOpenIsLoggedWithoutThePassword) {
  vlmCONADO connection(machine_.Paths());
  connection.ConnectionString(GetParam() == Provider::Jet
                                  ? "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=C:\\Daten\\"
                                    "FEHLT.MDB;UID=Admin;PWD=Geheim42;"
                                  : "DRIVER={Kein Treiber};Database=x;PWD=Geheim42;");
  // The text stays the instance's, as given.
  EXPECT_NE(connection.ConnectionString().find("PWD=Geheim42"), std::string::npos);
  // The log must name the open operation and show the password as five asterisks, while the secret
  // itself appears nowhere.
  const std::string log = Log();
  EXPECT_NE(log.find("ADO=>OPEN DB"), std::string::npos) << log;
  EXPECT_NE(log.find("ADO-Connection [OPEN DB]"), std::string::npos) << log;
  EXPECT_NE(log.find("PWD=*****"), std::string::npos) << log;
  EXPECT_EQ(log.find("Geheim42"), std::string::npos) << log;
}

TEST_P(vlmCONADOTest, StatementsFailOnlyWhenBothAttemptsFail) {
  const auto connection = Open();
  int64_t changed = 0;
  // SQLExecute returns false on success and true on failure. changed receives the number of
  // affected rows, here both rows of Items.
  EXPECT_FALSE(connection->SQLExecute("UPDATE Items SET Flag = 1", changed));
  EXPECT_EQ(changed, 2);
  int64_t none = -1;
  EXPECT_FALSE(connection->SQLExecute("UPDATE Items SET Flag = 0", none));
  EXPECT_EQ(none, -1);
  // An empty statement counts as success.
  EXPECT_FALSE(connection->SQLExecute("", changed));
  // A statement that changes no record reports none, whatever the statement before changed.
  EXPECT_FALSE(connection->SQLExecute("CREATE TABLE Neu (x INTEGER)", changed));
  EXPECT_LE(changed, 0);
  EXPECT_TRUE(Log().empty());

  // A statement on an unknown table fails both attempts before SQLExecute returns true. Each
  // attempt is logged, together with the statement text.
  EXPECT_TRUE(connection->SQLExecute("UPDATE Fehlt SET x = 1", changed));
  const std::string log = Log();
  size_t attempts = 0;
  // Each attempt leaves one IPDNCON_SQLExecute tag in the log. Searching again from at + 1 counts
  // every occurrence once.
  for (size_t at = log.find("IPDNCON_SQLExecute"); at != std::string::npos;
       at = log.find("IPDNCON_SQLExecute", at + 1)) {
    ++attempts;
  }
  EXPECT_EQ(attempts, 2u) << log;
  EXPECT_NE(log.find("ADO-Connection [Execute SQL]"), std::string::npos);
  EXPECT_NE(log.find("UPDATE Fehlt SET x = 1"), std::string::npos);
}

TEST_P(vlmCONADOTest, QueriesAsTextAndArrays) {
  const auto connection = Open();
  // The sentinel shows that a query with no rows leaves rec unchanged, while a failed query
  // returns false.
  std::string rec = "unverändert";
  EXPECT_TRUE(connection->RecReceive(rec, "ID, Name, Note", "Items", "", "ID"));
  // Fields are separated by a tab and rows end with "\r"; a NULL Note becomes an empty field.
  EXPECT_EQ(rec, "1\tSchraube\t\r2\tMutter\tM8\r");
  rec = "unverändert";
  EXPECT_TRUE(connection->RecReceive(rec, "Name", "Items", "ID > 5", ""));
  EXPECT_EQ(rec, "unverändert");
  EXPECT_FALSE(connection->RecReceive(rec, "Name", "Fehlt", "", ""));

  int64_t count = 0;
  // true adds a header row of field names, and count receives the row count. The REAL value 2 is
  // printed as "2" through the Access driver and as "2.0" through ODBC.
  EXPECT_TRUE(connection->RecReceiveEx(rec, "Name, Amount", "Items", "Amount > 1", true, &count));
  EXPECT_EQ(rec, "Name\tAmount\t\rSchraube\t1.5\rMutter\t2" +
                     std::string(GetParam() == Provider::Jet ? "" : ".0") + "\r");
  EXPECT_EQ(count, 2);

  const IVLMCON::Table table = connection->RecReceiveSQLArray("SELECT ID, Note FROM Items");
  // The Table is column-major: each inner vector is one column, so {"1","2"} holds the IDs and
  // {"","M8"} the Notes.
  EXPECT_EQ(table, (IVLMCON::Table{{"1", "2"}, {"", "M8"}}));
  std::vector<std::string> names;
  // A query without rows still yields its field names, alias included.
  connection->RecReceiveSQLArrayFLDs(names, "SELECT Name AS N FROM Items WHERE 1=0", true);
  EXPECT_EQ(names, std::vector<std::string>{"N"});
  EXPECT_TRUE(connection->RecReceiveSQLArray("SELECT * FROM Fehlt").empty());

  int32_t error = -5;
  // FieldValueSQL returns the first field of the first row. No row gives "" with error 0; a
  // failing query gives "" with a nonzero error.
  EXPECT_EQ(connection->FieldValueSQL("SELECT Name FROM Items WHERE ID = 2", error), "Mutter");
  EXPECT_EQ(error, 0);
  EXPECT_EQ(connection->FieldValueSQL("SELECT Name FROM Items WHERE ID = 9", error), "");
  EXPECT_EQ(error, 0);
  EXPECT_EQ(connection->FieldValueSQL("SELECT Name FROM Fehlt", error), "");
  EXPECT_NE(error, 0);
}

// Written values: plain numbers as they are, NULL in any case as NULL, everything else quoted;
// a value above 7,000 characters goes through the updatable path, and both arrive unchanged.
TEST_P(vlmCONADOTest, FieldValuesAreWrittenAsLiterals) {
  const auto connection = Open();
  // Writes value into Note of row 1 and reads it back through a separate SQL query.
  const auto roundTrip = [&](const std::string& value) {
    int32_t error = -1;
    connection->FieldValue("Note", "Items", "ID = 1", error, value);
    EXPECT_EQ(error, 0) << value.substr(0, 40);
    return connection->FieldValueSQL("SELECT Note FROM Items WHERE ID = 1", error);
  };
  EXPECT_EQ(roundTrip("-3.5"), "-3.5");
  EXPECT_EQ(roundTrip("O'Neil; DROP TABLE Items"), "O'Neil; DROP TABLE Items");
  EXPECT_EQ(roundTrip("1e5"), "1e5");
  // NULL in any letter case is written as SQL NULL and read back as empty text.
  EXPECT_EQ(roundTrip("nUlL"), "");
  // The lengths test the boundary exactly, one character over it, and far over it. The quote at
  // index 10 checks escaping on both write paths.
  for (const size_t length : {vlmCONADO::kLongValue, vlmCONADO::kLongValue + 1, size_t{100000}}) {
    std::string value(length, 'a');
    value[10] = '\'';
    EXPECT_EQ(roundTrip(value), value) << length;
  }
  // Literal leaves plain numbers and NULL unquoted and quotes anything else, the empty string
  // included. BuildSQLArgument doubles every quote, so a'b''c becomes a''b''''c.
  EXPECT_EQ(vlmCONADO::Literal("12"), "12");
  EXPECT_EQ(vlmCONADO::Literal("1.2.3"), "'1.2.3'");
  EXPECT_EQ(vlmCONADO::Literal("NULL"), "NULL");
  EXPECT_EQ(vlmCONADO::Literal(""), "''");
  EXPECT_EQ(vlmCONADO::BuildSQLArgument("a'b''c"), "a''b''''c");

  int32_t error = 0;
  // Reading FieldValue without a value to write is checked only through the Access driver.
  if (GetParam() == Provider::Jet) {
    EXPECT_EQ(connection->FieldValue("Name", "Items", "ID = 2", error), "Mutter");
  }
  connection->FieldValue("Fehlt", "Items", "ID = 1", error, "x");
  EXPECT_NE(error, 0);
}

TEST_P(vlmCONADOTest, UpdatesFromFieldAndValueLists) {
  const auto connection = Open();
  int64_t changed = 0;
  const struct {
    const char* fields;
    const char* values;
  } lists[] = {{"Name\tAmount", "'A b'\t3"}, {"Name|Amount", "'C'|4"}, {"Name Amount", "'D' 5"}};
  for (const auto& list : lists) {
    // Unlike SQLExecute, RecUpdate returns true on success.
    EXPECT_TRUE(connection->RecUpdate(list.fields, list.values, "Items", "ID = 1", false, changed));
    EXPECT_EQ(changed, 1);
  }
  std::string rec;
  connection->RecReceive(rec, "Name, Amount", "Items", "ID = 1", "");
  EXPECT_TRUE(rec.starts_with("D\t5")) << rec;
  // Lists that do not pair up change nothing.
  EXPECT_FALSE(connection->RecUpdate("Name|Amount", "'E'", "Items", "ID = 1", false, changed));
  connection->RecReceive(rec, "Name", "Items", "ID = 1", "");
  EXPECT_EQ(rec, "D\r");
  EXPECT_TRUE(connection->RecDelete("Items", "ID = 2", changed));
  EXPECT_EQ(changed, 1);
  // Row 2 is already deleted, so rolling back the delete-all leaves one row. Committing
  // afterwards, with no open transaction, returns false.
  EXPECT_TRUE(connection->TransactionOpen());
  EXPECT_TRUE(connection->RecDelete("Items", "1=1", changed));
  EXPECT_TRUE(connection->TransactionRollback());
  int32_t error = 0;
  EXPECT_EQ(connection->FieldValueSQL("SELECT Count(*) FROM Items", error), "1");
  EXPECT_FALSE(connection->TransactionCommit());
}

// The name generator gives the instantiations readable suffixes instead of parameter indexes.
INSTANTIATE_TEST_SUITE_P(Providers, vlmCONADOTest, ::testing::Values(Provider::Jet, Provider::Odbc),
                         [](const auto& info) {
                           return info.param == Provider::Jet ? "Jet" : "Odbc";
                         });

// A separate fixture, so that the identity tests are instantiated with the Access driver only.
class vlmCONADOJetTest : public vlmCONADOTest {};

// The identity of a new record: @@IDENTITY while it answers, else the highest key.
TEST_P(vlmCONADOJetTest, TheIdentityOfANewRecord) {
  auto connection = Open();
  std::string id;
  // Rows 1 and 2 exist, so the new AutoNumber is 3. The answer from @@IDENTITY sets IdentityMode
  // to -1.
  ASSERT_TRUE(connection->RecInsert("Name", "'Dübel'", "Items", id, false));
  EXPECT_EQ(id, "3");
  EXPECT_EQ(connection->IdentityMode(), -1);
  id = "<null>";
  ASSERT_TRUE(connection->RecInsertSQL("INSERT INTO Items (Name) VALUES ('x')", id, false, ""));
  EXPECT_EQ(id, "<null>");

  // A table without its own key leaves @@IDENTITY at 0: the highest key is asked instead.
  connection = Open();
  // id names the key column to ask for. Codes has no AutoNumber, so @@IDENTITY gives 0 and the
  // highest Nr, 7, is returned, switching IdentityMode to 1. The leading spaces in the SQL must be
  // tolerated.
  id = "Nr";
  ASSERT_TRUE(
      connection->RecInsertSQL("  INSERT INTO Codes (Nr, Name) VALUES (7, 'a')", id, false, ""));
  EXPECT_EQ(connection->IdentityMode(), 1);
  EXPECT_EQ(id, "7");
  id = "";
  // Items now holds IDs 1 to 4, the 'x' row being 4, so the highest key after this insert is 5.
  ASSERT_TRUE(connection->RecInsert("Name", "'y'", "Items", id, false));
  EXPECT_EQ(id, "5");
  id = "";
  // An UPDATE names no INSERT INTO table, so there is no table to ask the ID from, and a VbError
  // is raised.
  try {
    connection->RecInsertSQL("UPDATE Codes SET Name = 'b'", id, false, "");
    ADD_FAILURE() << "no error raised";
  } catch (const VbError& error) {
    EXPECT_EQ(error.Number(), vlmCONADO::kNoTable);
    EXPECT_EQ(error.Source(), "qdxADOCon");
    EXPECT_EQ(error.Description(), "Can not determine table to get the ID while inserting record");
  }

  // A table without an AutoNumber gives no identity: its hidden row number is none, and an
  // AutoNumber made before stays the connection's identity.
  connection = Open();
  int64_t changed = -1;
  // Plain has no AutoNumber: its rowid is not reported, id stays empty and IdentityMode stays 1.
  ASSERT_FALSE(connection->SQLExecute("CREATE TABLE Plain (Name TEXT)", changed));
  id = "";
  ASSERT_TRUE(connection->RecInsertSQL("INSERT INTO Plain (Name) VALUES ('z')", id, false, ""));
  EXPECT_EQ(id, "");
  EXPECT_EQ(connection->IdentityMode(), 1);
  connection = Open();
  // After an AutoNumber insert into Items, inserts into a rowid-only table and into a table with a
  // text key must leave @@IDENTITY at that AutoNumber.
  ASSERT_TRUE(connection->RecInsert("Name", "'w'", "Items", id, false));
  ASSERT_FALSE(connection->SQLExecute("INSERT INTO Plain (Name) VALUES ('v')", changed));
  ASSERT_FALSE(connection->SQLExecute("CREATE TABLE Keyed (Code TEXT PRIMARY KEY)", changed));
  ASSERT_FALSE(connection->SQLExecute("INSERT INTO Keyed (Code) VALUES ('K1')", changed));
  int32_t error = 0;
  EXPECT_EQ(connection->FieldValueSQL("SELECT @@IDENTITY", error), id);
}

INSTANTIATE_TEST_SUITE_P(Providers, vlmCONADOJetTest, ::testing::Values(Provider::Jet),
                         [](const auto&) { return "Jet"; });

// Two connections taking flagged values at the same time each get a value once, and together
// every value.
TEST_P(vlmCONADOTest, FlaggedValuesAreHandedOutOnce) {
  {
    // The scope ends before the threads start, so the setup connection is gone while they run.
    const auto setup = Open();
    int64_t changed = -1;
    for (int i = 0; i < 40; ++i) {
      ASSERT_FALSE(setup->SQLExecute(
          "INSERT INTO Items (Name, Flag) VALUES ('N" + std::to_string(i) + "', 1)", changed));
    }
  }
  std::vector<std::string> taken[2];
  const auto take = [&](int which) {
    const auto connection = Open();
    // misses counts only empty results while flagged rows remain. The cap of 200 ends the loop if
    // the other thread keeps winning.
    for (int misses = 0; misses < 200;) {
      int32_t error = 0;
      const std::string value = connection->FieldValueUnique("Name", "Items", "Flag", error);
      if (value.empty()) {
        EXPECT_NE(error, 0);
        int32_t left = 0;
        // Empty with flagged rows still present means the other thread took the value first, so
        // the loop tries again.
        if (connection->FieldValueSQL("SELECT Count(*) FROM Items WHERE Flag = 1", left) == "0") {
          break;
        }
        ++misses;
        continue;
      }
      EXPECT_EQ(error, 0);
      taken[which].push_back(value);
    }
  };
  std::thread first(take, 0);
  std::thread second(take, 1);
  first.join();
  second.join();
  std::multiset<std::string> all(taken[0].begin(), taken[0].end());
  all.insert(taken[1].begin(), taken[1].end());
  // The multiset size shows that 40 values were taken in total; the set size shows that none was
  // taken twice.
  EXPECT_EQ(all.size(), 40u);
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 40u);

  // A value that two flagged records share goes out once, clearing both; the queue goes on.
  const auto connection = Open();
  int64_t changed = -1;
  // Two rows share the name Doppelt, so one hand-out must clear both flags.
  ASSERT_FALSE(connection->SQLExecute(
      "INSERT INTO Items (Name, Flag) VALUES ('Doppelt', 1), ('Doppelt', 1), ('A', 1), ('B', 1)",
      changed));
  std::vector<std::string> values;
  for (int i = 0; i < 4; ++i) {
    int32_t error = 0;
    values.push_back(connection->FieldValueUnique("Name", "Items", "Flag", error));
  }
  // Doppelt comes out once, then A and B; the fourth call finds nothing flagged and returns empty.
  EXPECT_EQ(values, (std::vector<std::string>{"Doppelt", "A", "B", ""}));
  int32_t error = 0;
  EXPECT_EQ(connection->FieldValueSQL("SELECT Count(*) FROM Items WHERE Flag = 1", error), "0");
}

}  // namespace
}  // namespace velmora
