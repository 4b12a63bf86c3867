// The article-management probe's tests of the databases themselves: writes, links, counts and
// the dump of key values.
#include "products/clsVLMKaromat.h"

#include <cstdlib>

#include "base/Guard.h"
#include "base/modSPrintF.h"
#include "db/Catalog.h"
#include "db/ConnectionString.h"
#include "db/DateValue.h"
#include "db/SqlArgument.h"
#include "info/modDatabase.h"
#include "platform/machine/MachineSettings.h"
#include "platform/machine/RegionalFormat.h"

namespace velmora {
namespace {

// The workgroup file passed, together with the user name and password, to every database call in
// this file.
constexpr const char* kWorkgroup = "KRSEC.MDW";
constexpr const char* kMain = "KRDAT.MDB";
// A product base older than this many days is out of date.
constexpr double kBaseDays = 62;

// One write of TestDBsWrite: field of table in database is set to value on the rows matching
// where; label names the case in the error line.
struct WriteCase {
  const char* database;
  const char* table;
  const char* field;
  const char* value;
  const char* where;
  const char* label;
};
// The fifth case writes the same DBPropertiesPriv row as the fourth, but through KRDAT.MDB, where
// TestDBsLINK reads DBPropertiesPriv as a linked table. Only failures among the first
// kReinstallCases cases set reinstall.
constexpr WriteCase kWriteCases[] = {
    {"  KRDAT.MDB", "    AccessRights", "FalseLogins      ", "0", "AccessID=1000000              ",
     "  KRDAT.MDB - 1"},
    {"  KRDAT.MDB", "    CountryTable", "  LastTrans      ", "0", "CountryID=1                   ",
     "  KRDAT.MDB - 2"},
    {"  KRDAT.MDB", "     SearchTable", "WGrSchemaID      ", "1", "TradeMarkID=153               ",
     "  KRDAT.MDB - 3"},
    {"PRIVATE.MDB", "DBPropertiesPriv", "ValueOfProperty  ", "2", "NameOfProperty='M-Interval'   ",
     "PRIVATE.MDB - 4"},
    {"  KRDAT.MDB", "DBPropertiesPriv", "ValueOfProperty  ", "2", "NameOfProperty='M-Interval'   ",
     "PRIVATE.MDB - 5"},
};
// The writes into the product's own databases.
constexpr size_t kReinstallCases = 4;

struct Source {
  const char* label;
  const char* table;
};

}  // namespace

bool clsVLMKaromat::TestDBsWrite(const std::string& iDBPath, bool iReopen) {
  Guard guard(kComponent, "TestDBsWrite", this);
  Header(iReopen ? "Karomat DBs Write (refresh)" : "Karomat DBs Write (fast)");
  const int64_t start = Services().tick();
  std::unique_ptr<Connection> connection;
  bool passed = true;
  bool reinstall = false;
  for (size_t i = 0; i < std::size(kWriteCases); ++i) {
    const WriteCase& write = kWriteCases[i];
    // Without iReopen, connection is kept open from case to case and the last case passes false;
    // with iReopen every case passes false.
    const bool keepOpen = i + 1 < std::size(kWriteCases) && !iReopen;
    std::string changed = "0";
    guard.Do([&] {
      changed = modDatabase::SetDBField(
          App().Paths(), write.value, iDBPath, write.database, write.table, write.field,
          write.where, kWorkgroup, clsInformation::DatabaseUser(),
          clsInformation::DatabasePassword(), false, connection, keepOpen);
    });
    // The result is read as a number, and nonzero passes. A thrown failure leaves changed at "0",
    // and text not starting with a number parses as 0, so both count as failed.
    if (std::strtod(changed.c_str(), nullptr) != 0) continue;
    Status(std::string("Error while :") + write.label, "", false);
    passed = false;
    if (i < kReinstallCases) reinstall = true;
  }
  // The elapsed ticks span all five writes, failed ones included.
  return Information().DBTestOutcome(passed, reinstall, Services().tick() - start, iDBPath);
}

std::string clsVLMKaromat::TableLinkDestination(const std::string& pTable,
                                                const std::string& iDBPath,
                                                std::optional<DbError>* error) {
  const std::string folder = modDatabase::FolderPath(iDBPath);
  // Every value goes through OleDbValue before it enters the connection string.
  const auto value = [](const std::string& text) { return ConnectionString::OleDbValue(text); };
  // links_ is created once and kept. It is opened by the first lookup, and again by a later one
  // that finds it closed.
  if (!links_) links_ = std::make_unique<Connection>(App().Paths());
  if (!links_->IsOpen()) {
    links_->Open(
        "PROVIDER=Microsoft.Jet.OLEDB.4.0;User ID=" + value(clsInformation::DatabaseUser()) +
        ";Password=" + value(clsInformation::DatabasePassword()) + ";Jet OLEDB:System Database=" +
        value(folder + kWorkgroup) + ";Data Source=" + value(folder + kMain));
  }
  std::optional<std::string> destination;
  if (links_->IsOpen()) {
    destination = Catalog(*links_).TableProperty(pTable, Catalog::kLinkDatasource);
  }
  // The first error the connection holds is reported, whether from opening or from the lookup;
  // destination stays empty when the connection never opened.
  if (!links_->Errors().empty()) {
    const DbError& failure = links_->Errors().front();
    Status(modSPrintF::mmSPrintF("ERROR #[*] while resolving Link: [*]", failure.number,
                                 failure.description),
           "", false);
    if (error) *error = failure;
  }
  return destination.value_or("");
}

bool clsVLMKaromat::TestDBsLINK(const std::string& iDBPath) {
  Guard guard(kComponent, "TestDBsLINK", this);
  Header("Karomat Private.MDB LINK");
  static constexpr Source kLinks[] = {
      {"Link (DBP) = ", "DBPropertiesPriv"}, {"Link (PT)  = ", "Lables"},
      {"Link (OPI) = ", "OwnProductInfos"},  {"Link (PL)  = ", "PrintList"},
      {"Link (STO) = ", "Stocks"},           {"Link (SIN) = ", "StockInfo"}};
  bool failed = false;
  for (const Source& link : kLinks) {
    std::optional<DbError> error;
    std::string destination;
    // A link fails when its guard caught a failure or the lookup reported an error. Its line is
    // written anyway, with an empty destination.
    if (!guard.Do([&] { destination = TableLinkDestination(link.table, iDBPath, &error); })) {
      failed = true;
    }
    failed = failed || error.has_value();
    Comment(link.label + destination);
  }
  // A single failed link fails the whole check.
  if (failed) {
    Status(kFailed, "", false);
    return false;
  }
  Comment(kOk);
  return true;
}

bool clsVLMKaromat::TestDBStatistic(const std::string& iDBPath) {
  Guard guard(kComponent, "TestDBStatistic", this);
  Header("Karomat DB-Statistic");
  // The table name is pasted into the query, so "Count LogIns 2" uses a derived table: the number
  // of distinct computers in SecLogins.
  static constexpr Source kCounts[] = {
      {"Count Computers   : ", "Computers"},
      {"Count PrintList   : ", "PrintList"},
      {"Count OwnProducts : ", "OwnProductInfos"},
      {"Count Lables      : ", "Lables"},
      {"Count SearchTable : ", "SearchTable"},
      {"Count LogIns      : ", "SecLogins"},
      {"Count LogIns 2    : ", "(select distinct computerid from SecLogins) test"},
      {"Count LogIn Log   : ", "SecLogInLog"}};
  bool failed = false;
  for (const Source& count : kCounts) {
    std::optional<DbError> error;
    std::string value;
    if (!guard.Do([&] {
          value = modDatabase::GetDBField(App().Paths(), iDBPath, kMain, count.table, "Count(*)",
                                          "", kWorkgroup, clsInformation::DatabaseUser(),
                                          clsInformation::DatabasePassword(), &error);
        })) {
      failed = true;
    }
    failed = failed || error.has_value();
    Comment(count.label + value);
  }
  if (!failed) {
    Comment(kOk);
    return true;
  }
  Status(kFailed, "", false);
  // German user message naming the folder and pointing to its access rights and to the repair in
  // the main menu.
  Status(
      "Es gab einen Fehler beim Zugriff auf Daten der KRDAT.MDB. Dieses Problem kann aus "
      "fehlerhaften Rechten auf dem Ziel-Verzeichnis " +
          iDBPath +
          " oder aus einer fehlerhaften Datenbank resultieren. Sie sollten in diesem Fall "
          "zunächst die Rechte in dem Verzeichnis " +
          iDBPath +
          " prüfen. Der Karomat geht davon aus, dass Vollzugriff für das gesamte Netzwerk "
          "ohne Authentifizierung besteht. Bitte wenden Sie sich an Ihren Administrator. "
          "Dieser sollte Ihnen die entsprechenden Rechte auf den Verzeichnis " +
          iDBPath +
          " einrichten können. Eine fehlerhafte Datenbank können Sie im Hauptmenü dieses "
          "Programms reparieren lassen.",
      "", false);
  return false;
}

void clsVLMKaromat::TestDumpDB(const std::string& iDBPath) {
  Guard guard(kComponent, "TestDumpDB", this);
  Header("Karomat DB-Dump");
  // Each lookup runs in its own guard and yields "failed" when it threw or reported an error, so
  // the dump continues past a missing row or table.
  const auto lookup = [&](const std::string& table, const std::string& field,
                          const std::string& where) {
    std::optional<DbError> error;
    std::string value;
    const bool ran = guard.Do([&] {
      value = modDatabase::GetDBField(App().Paths(), iDBPath, kMain, table, field, where,
                                      kWorkgroup, clsInformation::DatabaseUser(),
                                      clsInformation::DatabasePassword(), &error);
    });
    return ran && !error ? value : std::string("failed");
  };
  std::string computer;
  // If ComputerID fails, computer stays empty and the KDNR lookup searches for an empty ID.
  guard.Do([&] { computer = ComputerID(); });
  // The ID is the machine's own text: inside the literal its quotes are doubled.
  Comment("Computers      : KDNR = " +
          lookup("Computers", "KDNR", "ComputerID = '" + BuildSQLArgument(computer) + "'"));
  Comment("Private        : M-CID = " +
          lookup("DBPropertiesPriv", "ValueOfProperty", "NameOfProperty = 'M-CID'"));
  Comment("Private        : M-CompName = " +
          lookup("DBPropertiesPriv", "ValueOfProperty", "NameOfProperty = 'M-CompName'"));
  // 1=1 is a condition true for every row, so the count covers the whole table.
  Comment("Private        : LogIn-COUNT = " + lookup("SecLogins", "COUNT(LogInID)", "1=1"));
  // An aggregate of a date column comes back as its day serial, a date kept as text as the
  // machine writes dates: shown as the machine shows a moment.
  const std::string changed = lookup("ProductBase", "Max(LastChange)", "1=1");
  const RegionalFormat regional(MachineSettings::Regional(App().MachineRegistry()));
  // Tries the value as a day serial first, then as a date in the machine's regional format. If
  // neither works, serial stays empty and the raw text is shown.
  std::optional<double> serial = DateValue::Serial(changed);
  if (!serial) {
    if (const std::optional<DateTime> written = regional.ReadDate(changed)) {
      serial = written->ToSerial();
    }
  }
  // now is a day serial like serial, so the two compare in days.
  const double now = Information().HostServices().now().ToSerial();
  std::string shown = changed;
  if (serial) {
    // A day without its time is shown as a day, as the general date format shows midnight.
    const DateTime moment = DateTime::FromSerial(*serial);
    const bool midnight = moment.hour == 0 && moment.minute == 0 && moment.second == 0;
    shown = midnight ? regional.ShortDate(moment) : regional.GeneralDate(moment);
  }
  // Passes only when a date was read and lies within the last kBaseDays. E.g. with now at 45100
  // the limit is 45038: 45039 passes, 45038 fails, and unreadable text fails.
  Status("Last Change In Base ", shown, serial && *serial > now - kBaseDays);
  Comment("Prev. Mastering: " +
          lookup("DBProperties", "ValueOfProperty", "NameOfProperty = 'lastdblevel'"));
}

}  // namespace velmora
