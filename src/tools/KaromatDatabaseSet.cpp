/*
 * Creates and fills the SQLite files of the Karomat database set in one folder. Build removes the
 * three databases and the workgroup file, then recreates each database from its SQL script. It
 * then makes the workgroup with one account and adds two ProductBase rows dated back from `now`.
 * Create and Sql open a file through DatabaseFile and run statements with Execute. Every failure
 * throws std::runtime_error naming the database, so a partly built set reaches the caller as an
 * exception. AddComputer reuses Sql to append one row to the Computers table of KRDAT.MDB.
 */
#include "tools/KaromatDatabaseSet.h"

#include <sqlite3.h>

#include <stdexcept>

#include "db/DatabaseFile.h"
#include "db/SqlArgument.h"
#include "db/Workgroup.h"

namespace velmora {
namespace {

// These are the tables and rows of KRDAT.MDB. MSysLinks lists, case-insensitively, the tables
// whose data lies in PRIVATE.MDB and STOCKS.MDB, and each listed table has a same-named table in
// kPrivate or kStocks. DATETIME columns here hold both numbers and text, as SQLite's typing
// allows.
constexpr const char* kKrdat = R"(
CREATE TABLE AccessRights (AccessID INTEGER PRIMARY KEY, FalseLogins INTEGER);
INSERT INTO AccessRights VALUES (1000000, 3), (1000001, 0);
CREATE TABLE CountryTable (CountryID INTEGER PRIMARY KEY, LastTrans INTEGER, Name TEXT);
INSERT INTO CountryTable VALUES (1, 17, 'Deutschland'), (2, 0, 'Österreich');
CREATE TABLE SearchTable (TradeMarkID INTEGER PRIMARY KEY, WGrSchemaID INTEGER);
INSERT INTO SearchTable VALUES (153, 0), (154, 2), (155, 2);
CREATE TABLE Computers (ID INTEGER PRIMARY KEY AUTOINCREMENT, ComputerID TEXT, KDNR TEXT);
INSERT INTO Computers (ComputerID, KDNR) VALUES ('KASSE-2', '4712');
CREATE TABLE SecLogins (LogInID INTEGER PRIMARY KEY AUTOINCREMENT, computerid TEXT);
INSERT INTO SecLogins (computerid) VALUES ('KASSE-2'), ('KASSE-2'), ('BUERO');
CREATE TABLE SecLogInLog (ID INTEGER PRIMARY KEY AUTOINCREMENT, LogInID INTEGER, At DATETIME);
INSERT INTO SecLogInLog (LogInID, At) VALUES (1, 46000.5), (2, '2026-12-01 08:00:00');
CREATE TABLE ProductBase (ID INTEGER PRIMARY KEY AUTOINCREMENT, LastChange DATETIME);
CREATE TABLE DBProperties (NameOfProperty TEXT PRIMARY KEY, ValueOfProperty TEXT);
INSERT INTO DBProperties VALUES ('lastdblevel', '1412.3');
CREATE TABLE Pictures (ID INTEGER PRIMARY KEY, Picture BLOB);
INSERT INTO Pictures VALUES (1, zeroblob(200 * 1024));
CREATE TABLE MSysLinks (Name TEXT PRIMARY KEY COLLATE NOCASE, SourceDatabase TEXT,
                        SourceTable TEXT);
INSERT INTO MSysLinks VALUES
  ('DBVerInfoPrivate', 'C:\KRData\db\PRIVATE.MDB', 'DBVerInfoPrivate'),
  ('DBPropertiesPriv', 'C:\KRData\db\PRIVATE.MDB', 'DBPropertiesPriv'),
  ('Lables', 'C:\KRData\db\PRIVATE.MDB', 'Lables'),
  ('PrintList', 'C:\KRData\db\PRIVATE.MDB', 'PrintList'),
  ('OwnProductInfos', 'C:\KRData\db\PRIVATE.MDB', 'OwnProductInfos'),
  ('Stocks', 'C:\KRData\db\STOCKS.MDB', 'Stocks'),
  ('StockInfo', 'C:\KRData\db\STOCKS.MDB', 'StockInfo');
)";

// PrintList mixes a number, NULL and text in its Printed column, so readers meet each kind.
constexpr const char* kPrivate = R"(
CREATE TABLE DBVerInfoPrivate (Version TEXT);
INSERT INTO DBVerInfoPrivate VALUES ('14.12');
CREATE TABLE DBPropertiesPriv (NameOfProperty TEXT PRIMARY KEY, ValueOfProperty TEXT);
INSERT INTO DBPropertiesPriv VALUES ('M-Interval', '1'), ('M-CID', 'KR-0815'),
  ('M-CompName', 'KASSE-2');
CREATE TABLE Lables (ID INTEGER PRIMARY KEY AUTOINCREMENT, Caption TEXT);
INSERT INTO Lables (Caption) VALUES ('Regal A'), ('Regal B');
CREATE TABLE PrintList (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Printed DATETIME);
INSERT INTO PrintList (Name, Printed) VALUES ('Rechnung', 46360.25), ('Etikett', NULL),
  ('Lieferschein', '2026-11-30');
CREATE TABLE OwnProductInfos (ID INTEGER PRIMARY KEY AUTOINCREMENT, Info TEXT);
INSERT INTO OwnProductInfos (Info) VALUES ('Hausmarke');
)";

constexpr const char* kStocks = R"(
CREATE TABLE Stocks (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT);
INSERT INTO Stocks (Name) VALUES ('Hauptlager'), ('Filiale');
CREATE TABLE StockInfo (ID INTEGER PRIMARY KEY AUTOINCREMENT, StockID INTEGER, Amount REAL);
INSERT INTO StockInfo (StockID, Amount) VALUES (1, 12.5), (2, 3);
)";

// Runs the statements on an open database; a failure names the database.
void Execute(sqlite3* handle, const std::string& database, const std::string& sql) {
  char* error = nullptr;
  // sqlite3_exec runs the script's statements in order and stops at the first one that fails. The
  // message it allocates is released with sqlite3_free, which accepts null.
  const int done = sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error);
  // The message is copied before it is freed, so the exception text remains valid.
  const std::string text = error ? error : "";
  sqlite3_free(error);
  if (done != SQLITE_OK) throw std::runtime_error(database + ": " + text);
}

}  // namespace

std::string KaromatDatabaseSet::Path(const std::string& database) const {
  return folder_ + "/" + database;
}

void KaromatDatabaseSet::Create(const std::string& database, const std::string& sql) const {
  std::string detail;
  // On failure DatabaseFile::Create returns null and leaves the reason in `detail`, which is
  // passed on in the exception.
  const auto file = DatabaseFile::Create(files_, Path(database), detail);
  if (!file) throw std::runtime_error(database + ": " + detail);
  Execute(file->Handle(), database, sql);
}

void KaromatDatabaseSet::Sql(const std::string& database, const std::string& sql) const {
  DatabaseFile::Failure failure = DatabaseFile::Failure::None;
  std::string detail;
  const auto file = DatabaseFile::Open(files_, Path(database), failure, detail);
  if (!file) throw std::runtime_error(database + ": " + detail);
  Execute(file->Handle(), database, sql);
}

void KaromatDatabaseSet::AddComputer(const std::string& computerId, const std::string& kdnr) const {
  // Both values go through BuildSQLArgument before being placed between the single quotes of the
  // statement.
  Sql("KRDAT.MDB", "INSERT INTO Computers (ComputerID, KDNR) VALUES ('" +
                       BuildSQLArgument(computerId) + "', '" + BuildSQLArgument(kdnr) + "')");
}

void KaromatDatabaseSet::Build(double now, double baseAgeDays, const std::string& user,
                               const std::string& password) const {
  // Create is used on all four files, so files left from an earlier build are removed first.
  for (const char* name : {"KRDAT.MDB", "PRIVATE.MDB", "STOCKS.MDB", "KRSEC.MDW"}) {
    files_.Remove(Path(name));
  }
  Create("KRDAT.MDB", kKrdat);
  Create("PRIVATE.MDB", kPrivate);
  Create("STOCKS.MDB", kStocks);
  std::string detail;
  const auto workgroup = DatabaseFile::Create(files_, Path("KRSEC.MDW"), detail);
  // The workgroup file is made and then given one account. Either failure throws with the detail
  // of the step that failed.
  if (!workgroup || !Workgroup(workgroup->Handle()).AddAccount(user, password, detail)) {
    throw std::runtime_error("KRSEC.MDW: " + detail);
  }
  // This adds two ProductBase rows, dated baseAgeDays + 30 and baseAgeDays before `now`. With now
  // 46000 and baseAgeDays 10 they get 45960 and 45990, which std::to_string writes with six
  // decimals.
  Sql("KRDAT.MDB", "INSERT INTO ProductBase (LastChange) VALUES (" +
                       std::to_string(now - baseAgeDays - 30) + "), (" +
                       std::to_string(now - baseAgeDays) + ");");
}

}  // namespace velmora
