/*
 * Probes the product-management product. StandardInfos writes its program and data paths and, when
 * iWrite is set, the KDNR, computer ID, build, cache path and print-list settings, then times
 * reads in the data folder. FileInformation finds the program and component folders by probing for
 * known files, writes their version lines and then runs DataStatus. DataStatus fetches a status
 * text from the service server and checks the file named in that text under the data folder. Each
 * step is guarded on its own, so a failed read or request leaves the later lines in place.
 */
#include "products/clsVLMSortiva.h"

#include "base/FormatPicture.h"
#include "base/Guard.h"
#include "base/Like.h"
#include "base/ReplaceAll.h"
#include "base/Trim.h"
#include "base/VbError.h"
#include "platform/app/AppObjects.h"
#include "platform/machine/ToolSettings.h"

namespace velmora {
namespace {

constexpr const char* kComponent = "clsVLMSortiva";

// SV.EXE and its components, padded to one width so that their versions line up.
const std::vector<std::string> kComponents = {
    "qdxGenH.dll  ", "qdxBase.dll  ", "qdxData.dll  ", "qdxHttp.dll  ", "qdxPrint.dll ",
    "qdxGrid.ocx  ", "qdxZip.dll   ", "SVCore.dll   ", "SVPrint.dll  ", "SVReport.dll ",
    "SVImport.dll ", "SVExport.dll ", "SVCache.dll  ", "SVLabels.dll ", "SVUpdate.exe "};
constexpr const char* kProgram = "SV.EXE       ";

}  // namespace

clsVLMSortiva::clsVLMSortiva(const ProbeServices& services)
    : clsVLMProduct(services, kKey, services.productsComponent) {}

void clsVLMSortiva::StandardInfos(bool iWrite) {
  Guard guard(kComponent, "StandardInfos", this);
  Header("Sortiva-INFORMATION");
  guard.Do([&] { ValueLine("reg QDX-PATH", "Program Path"); });
  guard.Do([&] { ValueLine("reg Data-Path", "Data Path"); });
  if (iWrite) {
    guard.Do([&] { ValueLine("reg kdnr", "KDNR"); });
    guard.Do([&] { ComputerIDLine(); });
    guard.Do([&] { ValueLine("reg build", "SV-Build"); });
    guard.Do([&] { ValueLine("reg PicCachePath", "Cache Path"); });
    guard.Do([&] {
      ValueLine(
          "regenumvalues PrintList-Printer-Settings * "
          "SOFTWARE\\Velmora\\Sortiva\\PrintListPrinterSettings");
    });
  }
  // The data folder is read again here, and at most 3 files larger than 102,400 bytes are timed.
  guard.Do([&] { PathAccessSpeed(SilentRead("reg Data-Path"), 3); });
}

int32_t clsVLMSortiva::PathAccessSpeed(const std::string& iPath, int32_t iFileEnumLimit) {
  return clsVLMProduct::PathAccessSpeed("Sortiva PathAccessSpeed ", iPath, iFileEnumLimit);
}

void clsVLMSortiva::FileInformation() {
  Guard guard(kComponent, "FileInformation", this);
  const vlmFileUtility& files = *App().gFileUtility;
  Header("SV Files");
  const std::string product = SilentRead("reg QDX-PATH");
  // The program folder is BIN under the product path, or Karomat32 when BIN holds no SV.EXE;
  // Karomat32 itself is not checked.
  std::string program = files.FilePathName(product, "BIN");
  if (!files.FileExist(files.FilePathName(program, "SV.EXE"))) {
    program = files.FilePathName(product, "Karomat32");
  }
  // The components are looked for next to the program; when qdxGenH.dll is not there, SHARED under
  // the product path is used.
  std::string components = program;
  if (!files.FileExist(files.FilePathName(components, "qdxGenH.dll"))) {
    components = files.FilePathName(product, "SHARED");
  }
  // {kProgram} makes a one-name list, so the same padded line format is used for SV.EXE.
  guard.Do([&] { FileLines(program, {kProgram}); });
  guard.Do([&] { FileLines(components, kComponents); });
  DataStatus();
}

void clsVLMSortiva::DataStatus() {
  Guard guard(kComponent, "FileInformation", this);
  Header("SV DATA Status");
  std::string status;
  guard.Do([&] {
    const ToolSettings settings(*App().gRegistry);
    vlmHTTP http("", Services().proxy);
    http.SetLimits(settings.RunRequestLimit(), settings.HTTPMaxBodyBytes());
    // Without a login handler the client asks the user itself when the proxy wants one.
    status = http.HTTPGET(settings.ServiceServer() + "/downloads/SVData.txt", "", "", "GET");
    // Line breaks become " | " so the whole answer fits one status line and its fields can be
    // split below; for example, "A\r\nB\r\nC" becomes "A | B | C".
    ReplaceAll(status, "\r\n", " | ");
  });
  Status("Status Check Info", status, !Like(status, "*\\*.* | ########"));
  std::string name;
  guard.Do([&] {
    // The name is the second field, trimmed of spaces: "A | B.bmp | C" gives "B.bmp", and "A |
    // B.bmp" gives everything after the separator. With no separator, error 9 is caught by the
    // guard and name stays empty.
    const size_t first = status.find(" | ");
    if (first == std::string::npos) {
      throw VbError(9, "Subscript out of range", "VelmoraST");
    }
    // second - first - 3 is the length between the end of the first separator and the start of the
    // second.
    const size_t second = status.find(" | ", first + 3);
    name =
        std::string(Trim(status.substr(first + 3, second == std::string::npos ? std::string::npos
                                                                              : second - first - 3),
                         " "));
  });
  const vlmFileUtility& files = *App().gFileUtility;
  // With an empty name the path is the TradeMarks folder itself, for which FileModificationDate
  // gives the zero date.
  const std::string file = files.FilePathName(
      files.FilePathName(SilentRead("reg Data-Path"), "ClipArt\\TradeMarks"), name);
  guard.Do([&] { Status("Check Result Info:", Information().FileVersion(file), false); });
  guard.Do([&] { Status("Check Result Modification:", FileModificationDate(file), false); });
}

std::string clsVLMSortiva::SetWorkingRightsPath(bool iShareData) {
  return WorkingRightsText(SilentRead("reg Data-Path"), iShareData);
}

std::string clsVLMSortiva::FileModificationDate(const std::string& path) const {
  // modified stays at DateTime's default when the path has no host form, has no readable stamp or
  // is a folder.
  DateTime modified;
  const std::optional<std::string> host = App().Paths().ToHost(path);
  const std::optional<FileStamp> stamp = host ? App().Paths().Files().Stamp(*host) : std::nullopt;
  if (stamp && !App().gFileUtility->DirectoryExist(path)) {
    // Nanoseconds are divided down to whole seconds, which drops the fraction, and then converted
    // to local time.
    modified = DateTime::FromUnixLocal(stamp->modifiedNanoseconds / 1000000000);
  }
  return FormatPicture(modified, "yyyy-mm-dd hh-nn-ss", ".");
}

}  // namespace velmora
