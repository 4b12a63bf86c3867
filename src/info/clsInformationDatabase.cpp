// The article-management database login and the helpers of its tests: the rights probe
// and the master information.
#include "info/clsInformation.h"

#include "base/FormatPicture.h"
#include "base/Guard.h"
#include "codec/CodePage.h"
#include "db/Recordset.h"
#include "info/modDatabase.h"
#include "platform/machine/ToolSettings.h"

namespace velmora {
namespace {

// The built-in login of the article-management databases, assembled when it is needed.
std::string builtUser;
std::string builtPassword;

// The rights test reads back no more than the few bytes it wrote.
constexpr uint64_t kTestFileLimit = 64 * 1024;

constexpr const char* kWorkgroup = "KRSEC.MDW";

// The cases of the functional test; their padding lines up the report.
struct FunctionalCase {
  const char* database;
  const char* table;
  bool linked;
  bool extended;
  const char* label;
};
constexpr FunctionalCase kFunctionalCases[] = {
    {"  KRDAT.MDB", "    AccessRights", false, false, "  KRDAT.MDB - 1"},
    {"  KRDAT.MDB", "    CountryTable", false, false, "  KRDAT.MDB - 2"},
    {"  KRDAT.MDB", "     SearchTable", false, false, "  KRDAT.MDB - 5"},
    {"PRIVATE.MDB", "DBPropertiesPriv", false, false, "PRIVATE.MDB - 3"},
    {"PRIVATE.MDB", "          Lables", false, false, "PRIVATE.MDB - 4"},
    {"PRIVATE.MDB", "       PrintList", false, true, "PRIVATE.MDB - 4"},
    {" STOCKS.MDB", "       StockInfo", false, false, " STOCKS.MDB - 5"},
    {"  KRDAT.MDB", "DBVerInfoPrivate", true, false, "LINK KRDAT.MDB - 6"},
    {"  KRDAT.MDB", "DBPropertiesPriv", true, false, "LINK KRDAT.MDB - 7"},
    {"  KRDAT.MDB", "          Lables", true, false, "LINK KRDAT.MDB - 8"},
    {"  KRDAT.MDB", "       StockInfo", true, false, "LINK KRDAT.MDB - 9"},
};
// A failure of the first six cases is one of the product's own databases.
constexpr size_t kReinstallCases = 6;

}  // namespace

// The login of the article-management databases: the settings' values when they hold any,
// else assembled here from pieces, so that it is written nowhere whole.
void clsInformation::MakeCredentials() {
  Guard guard(kComponent, "Class_Initialize", this);
  guard.Do([&] {
    const std::string userName = std::string("Velmo") + '\x07' + "raDBus";
    builtUser = Combine(userName, "KaroKey8");
    builtPassword = Combine("pw#Kar", "Sortiva2026");
    vlmRegistry settings(services_.app.MachineRegistry());
    vlmRegistry::Args args;
    args.KeyPath = ToolSettings::kKey;
    args.MainKey = hkey::LocalMachine;
    args.WriteBack = 0;
    const std::string user = settings.Value("KaromatDBUser", "", args);
    const std::string password = settings.Value("KaromatDBPassword", "", args);
    if (!user.empty()) builtUser = user;
    if (!password.empty()) builtPassword = password;
  });
}

const std::string& clsInformation::DatabaseUser() {
  return builtUser;
}

const std::string& clsInformation::DatabasePassword() {
  return builtPassword;
}

// The test file is written in place (a file of that name may be there already), read back and
// removed, all through the machine's file service. A file that this check made and could not
// write (a full disk) goes again.
bool clsInformation::TestPathRights(const std::string& iFile, std::string& oError) {
  const vlmFileUtility& files = *services_.app.gFileUtility;
  const std::string text = iFile + "\r\n";
  int32_t length = static_cast<int32_t>(CodePage::Utf8ToAnsi(text).size());
  int32_t start = 1;
  const std::optional<std::string> host = services_.app.Paths().ToHost(iFile);
  const auto exists = [&] {
    return host && services_.app.Paths().Files().KindOf(*host) != HostFileSystem::Kind::Missing;
  };
  const bool existed = exists();
  if (files.FileString(iFile, length, start, true, text) != 0) {
    if (existed || !exists()) {
      oError = "Error while opening " + iFile + " for access WRITE";
    } else {
      oError = "Error while writing " + iFile;
      files.FileDelete(iFile);
    }
    return false;
  }
  Bytes content;
  bool result = false;
  if (!host || services_.app.Paths().Files().Read(*host, content, kTestFileLimit) != 0) {
    oError = "Error while opening " + iFile + " for access READ";
  } else if (content.empty()) {
    oError = "Error while reading " + iFile;
  } else {
    result = true;
  }
  if (files.FileDelete(iFile) != 0) oError = "Error while deleting " + iFile;
  return result;
}

void clsInformation::ReportMasterInfo(const std::string& iInfoFile, const GenStructure* iStruc) {
  Guard guard(kComponent, "ReportMasterInfo", this);
  const AppObjects& app = services_.app;
  if (!app.gFileUtility->FileExist(iInfoFile)) {
    Out().Status("Master information file does not exist : " + iInfoFile, "", false);
    return;
  }
  // The file is written in the system's code page, and its field lengths count those bytes:
  // the fields are read from the bytes, and each value converted alone.
  int32_t length = -1;
  int32_t start = 1;
  const Bytes content = app.gFileUtility->FileByteArray(iInfoFile, length, start);
  if (content.empty()) {
    Out().Status("Master information file is empty or not readable : " + iInfoFile, "", false);
    return;
  }
  const auto field = [&](const char* name) {
    return iStruc ? CodePage::AnsiToUtf8(iStruc->ReadField(content, name)) : std::string();
  };
  guard.Do([&] { Out().Comment("BUILD: " + field("BUILD")); });
  guard.Do([&] {
    const std::string mti = field("MTI");
    const double serial = std::strtod(mti.c_str(), nullptr);
    const bool current = serial <= 0 || serial >= services_.now().ToSerial() - 2;
    Out().Status("MTI  : " + mti, "", current);
  });
  for (const char* name : {"MCI", "MCN", "MCD"}) {
    guard.Do([&] { Out().Comment(std::string(name) + "  : " + field(name)); });
  }
}

bool clsInformation::RecordSetBuildable(const std::string& pDBPath, const std::string& pDBName,
                                        const std::string& pTable, const std::string& pMDA,
                                        const std::string& pUID, const std::string& pPWD,
                                        bool pLinked, bool iExtended) {
  const std::string text = modDatabase::OdbcText(pDBPath, pDBName, pMDA, pUID, pPWD,
                                                 !modDatabase::FolderPath(pDBPath).empty());
  const auto line = [&](const char* failure, const std::vector<DbError>& errors) {
    const DbError error = errors.empty() ? DbError{} : errors.front();
    Out().Status("RS " + pDBName + " (" + pTable + (pLinked ? " - LINKED" : "") + ") " + failure +
                     " : (" + std::to_string(error.number) + ")" + error.description,
                 "", false);
  };
  Recordset records;
  if (!records.Open("SELECT * FROM " + pTable, text, services_.app.Paths())) {
    line("NOT ABLE TO OPEN", records.Errors());
    return false;
  }
  if (!iExtended) return true;
  // Every value of every record is read, as a program that shows the table would.
  for (; !records.Eof(); records.MoveNext()) {
    for (size_t i = 0; i < records.FieldCount(); ++i) {
      records.Value(i);
      records.Field(i);
    }
  }
  if (!records.Errors().empty()) {
    line("NOT ABLE TO BROWSE", records.Errors());
    return false;
  }
  return true;
}

bool clsInformation::TestDBsFunctional(const std::string& iDBPath) {
  Guard guard(kComponent, "TestDBsFunctional", this);
  Out().Header("Karomat DBs functional");
  const int64_t start = services_.tick();
  bool passed = true;
  bool reinstall = false;
  for (size_t i = 0; i < std::size(kFunctionalCases); ++i) {
    const FunctionalCase& test = kFunctionalCases[i];
    bool opened = false;
    guard.Do([&] {
      opened = RecordSetBuildable(iDBPath, test.database, test.table, kWorkgroup, DatabaseUser(),
                                  DatabasePassword(), test.linked, test.extended);
    });
    if (opened) continue;
    Out().Status(test.label, "", false);
    passed = false;
    if (i < kReinstallCases) reinstall = true;
  }
  return DBTestOutcome(passed, reinstall, services_.tick() - start, iDBPath);
}

bool clsInformation::DBTestOutcome(bool passed, bool reinstall, int64_t elapsedMs,
                                   const std::string& iDBPath) {
  if (passed) {
    const std::string seconds = FormatPicture(static_cast<double>(elapsedMs) / 1000.0, "0.0 sek.",
                                              services_.app.DecimalSeparator());
    Out().Comment("====> OK <==== (" + seconds + ")");
    return true;
  }
  Out().Status("====> FAILED <====", "", false);
  Out().Status(
      "Es konnte keine ADO-Verbindung mit der Karomat-Datenbank hergestellt werden. Dieses "
      "Problem kann aus fehlerhaften Rechten auf dem Ziel-Verzeichnis " +
          iDBPath +
          " oder aus einer fehlerhaften Datenbank resultieren. Sie sollten in diesem Fall "
          "zunächst die Rechte in dem Verzeichnis " +
          iDBPath +
          " prüfen. Der Karomat geht davon aus, dass Vollzugriff für das gesamte Netzwerk ohne "
          "Authentifizierung besteht. Bitte wenden Sie sich an Ihren Administrator. Dieser "
          "sollte Ihnen die entsprechenden Rechte auf den Verzeichnis " +
          iDBPath + " einrichten können.",
      "", false);
  Out().Status(
      "Eine fehlerhafte Datenbank können Sie im Hauptmenü dieses Programms reparieren "
      "lassen.",
      "", false);
  if (reinstall) {
    Out().Status(
        "Da der Fehler beim Zugriff auf die Datei KRDAT.MDB auftrat, könnte es notwendig "
        "sein, diese Datei (" +
            modDatabase::FolderPath(iDBPath) + "KRDAT.MDB" +
            ") zu löschen und den Karomat dann erneut zu installieren.",
        "", false);
  }
  return false;
}

}  // namespace velmora
