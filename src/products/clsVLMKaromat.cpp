/*
 * Writes the article-management probe's report sections: registry values, the master-information
 * file, the program and shared-component files, and the checks of the database folder. Each
 * section writes a header and runs its steps through guard.Do. DBInfo runs the folder checks in a
 * fixed sequence, measuring read speed first and again last. DBPath derives the folder from the
 * registry's data path, and the tests end with OK or FAILED lines through Comment and Status.
 */
#include "products/clsVLMKaromat.h"

#include "base/Guard.h"
#include "base/TextCompare.h"
#include "info/TextUpper.h"
#include "platform/app/AppObjects.h"
#include "platform/files/vlmFileEnumerator.h"
#include "platform/machine/vlmSysInfo.h"
#include "products/FileReadSpeed.h"
#include "products/GetUncName.h"

namespace velmora {
namespace {


// Padded to the same 17-character width as kComponents, so its version lines up with theirs.
constexpr const char* kProgram = "Karomat32.EXE    ";
// The components in the shared folder, padded to one width so that their versions line up.
const std::vector<std::string> kComponents = {
    "qdxGen.dll       ", "qdxBase.dll      ", "qdxData.dll      ", "qdxHttp.dll      ",
    "qdxPrint.dll     ", "qdxGrid.ocx      ", "qdxZip.dll       ", "qdxCrypt.dll     ",
    "qdxImage.dll     ", "qdxMail.dll      ", "qdxReport.dll    ", "qdxTree.ocx      ",
    "qdxEdit.ocx      ", "qdxCalendar.ocx  ", "qdxChart.ocx     ", "qdxScan.dll      ",
    "qdxLabel.dll     ", "qdxBarcode.dll   ", "qdxExport.dll    ", "qdxImport.dll    ",
    "qdxOnline.dll    ", "qdxUpdate.exe    ", "KRArticle.dll    ", "KRStock.dll      ",
    "KROrders.dll     ", "KRPrices.dll     ", "KRCustomer.dll   ", "KRInvoice.dll    ",
    "KRStatist.dll    ", "KRCatalog.dll    ", "KRSync.dll       ", "KRBackup.exe     ",
    "KRRepair.exe     "};

}  // namespace

clsVLMKaromat::clsVLMKaromat(const ProbeServices& services)
    : clsVLMProduct(services, kKey, services.karomatComponent) {}

// Reads data-path straight from the information object's registry, empty when missing, and appends
// the db folder.
std::string clsVLMKaromat::DBPath() {
  const std::string data = Information().Reg().Value("data-path", "");
  return App().gFileUtility->FilePathName(data, "db");
}

void clsVLMKaromat::StandardInfos(bool iWrite) {
  Guard guard(kComponent, "StandardInfos", this);
  Header("Karomat-INFORMATION");
  guard.Do([&] { ValueLine("reg QDX-PATH", "Program Path"); });
  guard.Do([&] { ValueLine("reg Data-Path", "Data Path"); });
  // Without iWrite only the two paths are written; customer number, computer ID, build and cache
  // path need it.
  if (!iWrite) return;
  guard.Do([&] { ValueLine("reg kdnr", "KDNR"); });
  guard.Do([&] { ComputerIDLine(); });
  guard.Do([&] { ValueLine("reg build", "KR-Build"); });
  guard.Do([&] { ValueLine("reg PicCachePath", "Cache Path"); });
}

void clsVLMKaromat::MasterInfo(bool) {
  Guard guard(kComponent, "MasterInfo", this);
  Header("Karomat Master INFORMATION");
  guard.Do([&] {
    const std::string file = App().gFileUtility->FilePathName(DBPath(), "INFOFILE");
    Information().ReportMasterInfo(file, GetStrucObj().get());
  });
}

void clsVLMKaromat::FileInformation() {
  Guard guard(kComponent, "FileInformation", this);
  const vlmFileUtility& files = *App().gFileUtility;
  Header("KR Files");
  const std::string product = SilentRead("reg QDX-PATH");
  // The program lies in the Karomat32 folder under QDX-PATH, and the components in its SHARED
  // folder.
  guard.Do([&] { FileLines(files.FilePathName(product, "Karomat32"), {kProgram}); });
  guard.Do([&] { FileLines(files.FilePathName(product, "SHARED"), kComponents); });
}

void clsVLMKaromat::DBInfo(bool) {
  Guard guard(kComponent, "DBInfo", this);
  std::string db;
  // If DBPath fails inside its guard, db stays empty and every later check receives that empty
  // folder.
  guard.Do([&] { db = DBPath(); });
  guard.Do([&] { TestPathRights(); });
  // Pass 1 of the read-speed measurement; the last step repeats it as pass 2, after the other
  // checks have used the database.
  guard.Do([&] { TestDBsReadSpeed(1, db); });
  guard.Do([&] { TestDBsAvailable(db); });
  guard.Do([&] { Information().TestDBsFunctional(db); });
  guard.Do([&] { TestDBsWrite(db, false); });
  guard.Do([&] { TestDBsWrite(db, true); });
  guard.Do([&] { TestDBsLINK(db); });
  guard.Do([&] { TestDBStatistic(db); });
  guard.Do([&] { TestDumpDB(db); });
  guard.Do([&] { TestUncPath(db); });
  guard.Do([&] { TestDBsReadSpeed(2, db); });
}

bool clsVLMKaromat::TestPathRights() {
  Header("Karomat DB Path Rights");
  // The current tick names the test file in the database folder, e.g. 123456.tst.
  const std::string file =
      App().gFileUtility->FilePathName(DBPath(), std::to_string(Services().tick()) + ".tst");
  std::string error;
  if (Information().TestPathRights(file, error)) {
    Comment(kOk);
    return true;
  }
  // A failure writes two status lines: the FAILED marker and the message TestPathRights filled in.
  Status(kFailed, "", false);
  Status(error, "", false);
  return false;
}

int32_t clsVLMKaromat::TestDBsReadSpeed(int32_t iPart, const std::string& iDBPath) {
  Guard guard(kComponent, "TestDBsReadSpeed", this);
  Header("Karomat DB-File-Access-Time (" + std::to_string(iPart) + ")");
  const std::string file = App().gFileUtility->FilePathName(iDBPath, "KRDAT.MDB");
  Comment(file);
  const std::unique_ptr<HostReadFile> opened = OpenForReading(file);
  // A file that cannot be opened yields only the header and its name. Three passes take at least
  // about a second each, and the result is 0 either way.
  if (opened) guard.Do([&] { FileReadSpeed(Report(), Services()).Measure(*opened, 3); });
  return 0;
}

bool clsVLMKaromat::TestDBsAvailable(const std::string& iDBPath) {
  const vlmFileUtility& files = *App().gFileUtility;
  Header("Karomat DBs available");
  // Only the existence of both files decides the result; the searches below just list where copies
  // lie below the parent folder.
  const bool result = files.FileExist(files.FilePathName(iDBPath, "KRDAT.MDB")) &&
                      files.FileExist(files.FilePathName(iDBPath, "PRIVATE.MDB"));
  const std::string data = vlmFileUtility::PathParent(iDBPath);
  const auto search = [&](const char* name) {
    std::vector<std::string> paths;
    FileSearch(data, name, true, paths);
    for (const std::string& path : paths) Comment(std::string(name) + " at :" + path);
  };
  search("PRIVATE.MDB");
  // STOCKS.MDB is searched only when the database folder itself holds one.
  if (files.FileExist(files.FilePathName(iDBPath, "STOCKS.MDB"))) search("STOCKS.MDB");
  if (result) {
    Comment(kOk);
  } else {
    Status(kFailed, "", false);
  }
  return result;
}

void clsVLMKaromat::FileSearch(const std::string& iDirectory, const std::string& iPattern,
                               bool iInclSubFolders, std::vector<std::string>& result) {
  Guard guard(kComponent, "FileSearch", this);
  // Cleared first so that no earlier search's paths carry over; the callback appends each path the
  // enumerator reports.
  found_.clear();
  guard.Do([&] {
    vlmFileEnumerator enumerator(App().Paths());
    enumerator.Events.PathFound = [this](const std::string& path, int32_t, bool&) {
      found_.push_back(path);
    };
    enumerator.StartSearchEx(iDirectory, iPattern, 0, {.includeSubFolders = iInclSubFolders});
  });
  // Copies whatever was collected, even when the search failed inside its guard.
  result = found_;
}

bool clsVLMKaromat::TestUncPath(const std::string& iDBPath) {
  Header("Karomat DB-Path-UNC");
  const clsInformation::Services& host = Services().information;
  const std::string machine = modMain::LocalMachineName(host.facts);
  const std::string unc = TextUpper::Of(modMain::GetUncName(
      iDBPath, Services().drives, host.shares, machine, modMain::IsWinNT(App().MachineRegistry())));
  const std::string own = TextUpper::Of("\\\\" + machine + "\\");
  const auto lines = [&](const char* kind) {
    Comment(kind);
    Comment(iDBPath);
    Comment(unc);
  };
  // A path already in UNC form is remote and passes without using unc.
  if (iDBPath.starts_with("\\\\")) {
    lines("remote");
    Comment(kOk);
    return true;
  }
  // Passes when unc is still a drive path or points at this machine, both compared in upper case.
  // E.g. X:\Data mapped to \\SRV\share gives \\SRV\SHARE\DATA and fails unless SRV is this
  // machine.
  if ((unc.size() > 1 && unc[1] == ':') || unc.starts_with(own)) {
    lines("lokal");
    Comment(kOk);
    return true;
  }
  lines("net share");
  Comment(kFailed);
  // A user message in German naming the network path to use for client setup and master
  // installation.
  Comment("Es wurden festgestellt, dass " + iDBPath +
          " ein Netzwerk-Laufwerk ist. Es wird dringend davon abgeraten, das QDXDATA-Verzeichnis "
          "auf einem Netzwerk-Laufwerk zu nutzen. Bei einer Client-Installation sollten Sie das "
          "Setup-Programm im Pfad ''" +
          unc + "\\Client Setup'' durchführen und nicht das Netzwerk-Laufwerk ''" + unc +
          "'' verwenden. Bei einer Master-Installation sollten Sie ''" + unc +
          "'' als Ziel für das QDXDATA-Verzeichnis angeben.");
  return false;
}

}  // namespace velmora
