/*
 * Probes the print product. StandardInfos writes the product's per-user registry values and then
 * times reads in the folder named by the online browser's InstallPath value. FileInformation
 * writes version lines for fixed file lists in three subfolders of that folder's bin.
 * SetWorkingRightsPath builds the rights prompt for the Layoria subfolder. Each path starts from
 * the same kInstallPath command, read silently through the inherited interpreter, and each step
 * runs in its own guard.Do, so a step that throws does not skip the ones after it.
 */
#include "products/clsVLMLayoria.h"

#include "base/Guard.h"
#include "platform/app/AppObjects.h"

namespace velmora {
namespace {

constexpr const char* kComponent = "clsVLMLayoria";
// The product lives in the online browser's installation folder.
constexpr const char* kInstallPath = "reg InstallPath software\\velmora\\tav";

// The files of the three program folders, padded to one width so that their versions line up.
const std::vector<std::string> kLayoriaFiles = {
    "Layoria.exe       ", "LayCore.dll       ", "LayPrint.dll      ", "LayDesign.dll     ",
    "LayGrid.ocx       ", "LayExport.dll     ", "LayImport.dll     ", "LayFonts.dll      ",
    "LayPreview.dll    ", "LayBarcode.dll    ", "LayLabels.dll     ", "LayUpdate.exe     "};
const std::vector<std::string> kLDFiles = {
    "LDCore.dll        ", "LDData.dll        ", "LDDraw.dll        ", "LDEdit.ocx        ",
    "LDFormat.dll      ", "LDImage.dll       ", "LDLayout.dll      ", "LDList.ocx        ",
    "LDPage.dll        ", "LDPdf.dll         ", "LDPrint.dll       ", "LDRtf.dll         ",
    "LDTable.dll       ", "LDText.dll        ", "LDView.ocx        "};
const std::vector<std::string> kTXFiles = {
    "TXCore.dll        ", "TXEdit.ocx        ", "TXFilter.dll      ", "TXFonts.dll       ",
    "TXHtml.dll        ", "TXImage.dll       ", "TXPdf.dll         ", "TXRtf.dll         ",
    "TXSpell.dll       ", "TXSpellDE.lex     ", "TXTable.dll       ", "TXText.dll        ",
    "TXWord.dll        "};

}  // namespace

clsVLMLayoria::clsVLMLayoria(const ProbeServices& services)
    : clsVLMProduct(services, kKey, services.productsComponent) {}

void clsVLMLayoria::StandardInfos(bool) {
  Guard guard(kComponent, "StandardInfos", this);
  Header("Layoria-INFORMATION");
  for (const char* command :
       {"regenumvaluesex Layoria * SOFTWARE\\Velmora\\Layoria hkcu",
        "regenumvaluesex ctlCellEdit * SOFTWARE\\Velmora\\Layoria\\ctlCellEdit hkcu",
        "regenumvaluesex FormPos * SOFTWARE\\Velmora\\Layoria\\FormPos hkcu",
        "regenumvalues PrintListPrinterSettings * "
        "SOFTWARE\\Velmora\\Layoria\\PrintListPrinterSettings hkcu"}) {
    // Each key gets its own guarded call, so a key that cannot be enumerated still lets the
    // remaining ones be written.
    guard.Do([&] { ValueLine(command); });
  }
  // The speed block stops after 3 files larger than 102,400 bytes in the install folder tree.
  guard.Do([&] { PathAccessSpeed(SilentRead(std::string(kInstallPath) + " "), 3); });
}

int32_t clsVLMLayoria::PathAccessSpeed(const std::string& iPath, int32_t iFileEnumLimit) {
  return clsVLMProduct::PathAccessSpeed("Layoria PathAccessSpeed ", iPath, iFileEnumLimit);
}

void clsVLMLayoria::FileInformation() {
  Guard guard(kComponent, "FileInformation", this);
  const vlmFileUtility& files = *App().gFileUtility;
  Header("Layoria Files");
  // bin is built once; the Layoria, LD and TX folders are its subfolders, and each list is written
  // under its own guard so one bad folder does not hide the other two.
  const std::string bin = files.FilePathName(SilentRead(kInstallPath), "bin");
  guard.Do([&] { FileLines(files.FilePathName(bin, "Layoria"), kLayoriaFiles); });
  guard.Do([&] { FileLines(files.FilePathName(bin, "LD"), kLDFiles); });
  guard.Do([&] { FileLines(files.FilePathName(bin, "TX"), kTXFiles); });
}

std::string clsVLMLayoria::SetWorkingRightsPath(bool iShareData) {
  const vlmFileUtility& files = *App().gFileUtility;
  // Only the prompt text is built for the Layoria subfolder of the browser's install path; no
  // rights are changed here.
  return WorkingRightsText(files.FilePathName(SilentRead(kInstallPath), "Layoria"), iShareData);
}

}  // namespace velmora
