/*
 * Builds the demo machine into a new machine root. Run checks the arguments, Fresh checks the
 * registry for the products' root keys, and Build drives one ProductInstaller bound to `machine_`
 * and SERVER. Build first installs the products, then calls helpers that each add one group of
 * registry values, files or database rows. A std::exception thrown by any step becomes an error
 * line and exit code 1, and whatever was written before the throw stays in place. KaromatComputer
 * runs after installer.Karomat because it appends to KRDAT.MDB under driveC's KRData/db folder,
 * and it throws if that database cannot be opened.
 */
#include "tools/DemoMachine.h"

#include <ostream>
#include <stdexcept>

#include "base/DateTime.h"
#include "platform/host/vlmGUID.h"
#include "platform/machine/ToolSettings.h"
#include "platform/maker/GenComponent.h"
#include "platform/maker/GenIdentity.h"
#include "platform/maker/GenStructure.h"
#include "platform/maker/ISignedCreator.h"
#include "tools/KaromatDatabaseSet.h"

namespace velmora {
namespace {

constexpr const char* kUsage = "Usage: VelmoraMachine demo SERVER PUBLICKEY\n";
// These are registry paths under HKLM for the installer's data, the uninstall list and the
// installer's classes. The loops below join them with the packed or braced codes of each product.
constexpr const char* kInstaller = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer";
constexpr const char* kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* kClassesInstaller = "SOFTWARE\\Classes\\Installer";

// One product as the installer registers it: its codes braced and in the packed form the
// installer's keys use, and the packed code of one of its components.
struct Registration {
  const char* name;
  const char* version;
  const char* productCode;
  const char* packedProduct;
  const char* upgradeCode;
  const char* packedUpgrade;
  const char* packedComponent;
};

// There is one entry per registered product. The packed values are written exactly as given and
// never computed from the braced codes here.
constexpr Registration kRegistrations[] = {
    {"Velmora Sortiva", "8.2.117", "{5A1C7E20-3B4D-4F60-8A91-0C2D3E4F5A61}",
     "02E7C1A5D4B306F4A819C0D2E3F4A516", "{9B2D8F31-4C5E-4071-9BA2-1D3E4F506B71}",
     "13F8D2B9E5C41704B92AD1E3F405B617", "6A5F4E3C8C7BE9D4F810A2B3C4D5E617"},
    {"Karomat 14", "14.12.1412", "{5A1C7E20-3B4D-4F60-8A91-0C2D3E4F5A62}",
     "02E7C1A5D4B306F4A819C0D2E3F4A526", "{9B2D8F31-4C5E-4071-9BA2-1D3E4F506B72}",
     "13F8D2B9E5C41704B92AD1E3F405B627", "6A5F4E3C8C7BE9D4F810A2B3C4D5E627"},
    {"Velmora Fluvero Server", "1.9.4", "{5A1C7E20-3B4D-4F60-8A91-0C2D3E4F5A63}",
     "02E7C1A5D4B306F4A819C0D2E3F4A536", "{9B2D8F31-4C5E-4071-9BA2-1D3E4F506B73}",
     "13F8D2B9E5C41704B92AD1E3F405B637", "6A5F4E3C8C7BE9D4F810A2B3C4D5E637"},
};

}  // namespace

int DemoMachine::Run(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err) const {
  if (arguments.size() != 2 || !arguments[0].starts_with("http://")) {
    err << kUsage;
    return 1;
  }
  // The check runs before anything is written, so a refused machine is left untouched.
  if (!Fresh()) {
    err << "ERROR: " << machine_.root
        << " holds products or tool settings already; the demo machine is built only into a "
           "new machine root.\n";
    return 1;
  }
  try {
    Build(arguments[0], arguments[1]);
  } catch (const std::exception& error) {
    err << "ERROR: " << error.what() << "\n";
    return 1;
  }
  out << "Demo machine in " << machine_.root << "\n";
  return 0;
}

bool DemoMachine::Fresh() const {
  // A machine counts as used when any one of these keys opens. OpenKey returning 0 is taken as
  // success, and any other result means the key is absent.
  for (const char* key : {"SOFTWARE\\Velmora", "SOFTWARE\\Velmora Fluvero", "SOFTWARE\\QDXPro"}) {
    if (machine_.registry.OpenKey(hkey::LocalMachine, key) == 0) return false;
  }
  return true;
}

void DemoMachine::Build(const std::string& server, const std::string& publicKey) const {
  const ProductInstaller installer(machine_, server);
  installer.Sortiva();
  installer.TAV();
  installer.Layoria();
  installer.Fluvero();
  // The tool's login to Karomat's databases is made for this machine alone.
  installer.Karomat(DateTime::Now().ToSerial(), "KRService", vlmGUID().NewGUID(1));
  KaromatComputer();
  // Layoria's read-speed test reads the larger files of the browser's folder.
  installer.Data("Programme/TAV/Vorlagen/Etiketten.lay", 2 << 20);
  Settings(installer, server, publicKey);
  ProxyLogins(installer);
  InstallerRegistrations(installer);
  SystemFiles(installer);
  Controls(installer);
  SharedFluveroData(installer);
}

// This computer in Karomat's computer list, with the customer number of the product.
void DemoMachine::KaromatComputer() const {
  SignedCreator creator;
  // GetComputerID(true) is the same call that "gen id" prints. Here it runs on a component of the
  // Karomat edition, built from this machine's registry, facts and root.
  const auto identity =
      GenComponent(GenComponent::Edition::Karomat, machine_.registry, machine_.facts, machine_.root)
          .CreateGenObject(GenObject::kIdentity, creator);
  // The computer list lives in KRDAT.MDB under driveC's KRData/db folder, and AddComputer throws
  // if that file cannot be opened.
  KaromatDatabaseSet(machine_.files, machine_.driveC + "/KRData/db")
      .AddComputer(dynamic_cast<const GenIdentity&>(*identity).GetComputerID(true), "4711");
}

void DemoMachine::Settings(const ProductInstaller& installer, const std::string& server,
                           const std::string& publicKey) const {
  // Every setting is a text value under ToolSettings::kKey in HKLM. The five site names all
  // receive the same SERVER.
  const auto setting = [&](const std::string& name, const std::string& value) {
    installer.Text(hkey::LocalMachine, ToolSettings::kKey, name, value);
  };
  setting("ServiceServer", server);
  for (const char* site : {"SiteA", "SiteB", "SiteC", "SiteD", "SiteE"}) setting(site, server);
  // The portal address is SERVER with "/tavportal/" appended, so a SERVER without a trailing slash
  // gives a single slash between the two.
  setting("TAVDefaultServer", server + "/tavportal/");
  setting("DownloadPublicKey", publicKey);
}

// A proxy with a stored login in each product that keeps one, for the repairs that delete it.
void DemoMachine::ProxyLogins(const ProductInstaller& installer) const {
  std::string proxy;
  // The three fields are packed into one structure string in the format that "gen field" reads and
  // writes. That same string is then stored under each product key.
  GenStructure::WriteField(proxy, "Server", "127.0.0.1:3128");
  GenStructure::WriteField(proxy, "User", "anna");
  GenStructure::WriteField(proxy, "Password", "demo");
  for (const char* key :
       {"SOFTWARE\\Velmora\\Sortiva", "SOFTWARE\\QDXPro", "SOFTWARE\\Velmora Fluvero"}) {
    installer.Text(hkey::LocalMachine, key, "HTTPStdProxy", proxy);
  }
}

// Per-machine installations (user data of the system account), the installer's classes, the
// upgrade codes and the uninstall entries.
void DemoMachine::InstallerRegistrations(const ProductInstaller& installer) const {
  const int32_t hklm = hkey::LocalMachine;
  const std::string userData = std::string(kInstaller) + "\\UserData\\S-1-5-18";
  for (const Registration& product : kRegistrations) {
    const std::string properties =
        userData + "\\Products\\" + product.packedProduct + "\\InstallProperties";
    installer.Text(hklm, properties, "DisplayName", product.name);
    installer.Text(hklm, properties, "DisplayVersion", product.version);
    installer.Text(hklm, properties, "InstallDate", "20261201");
    installer.Text(hklm, properties, "Publisher", "Velmora");
    installer.Text(hklm, properties, "UninstallString",
                   std::string("MsiExec.exe /X") + product.productCode);
    // The component key gets one value named by the packed product code, holding the install
    // folder.
    installer.Text(hklm, userData + "\\Components\\" + product.packedComponent,
                   product.packedProduct, "C:\\Programme\\");
    const std::string classes =
        std::string(kClassesInstaller) + "\\Products\\" + product.packedProduct;
    installer.Text(hklm, classes, "ProductName", product.name);
    // Each product's Features key gets one empty "Complete" value.
    installer.Text(hklm, std::string(kClassesInstaller) + "\\Features\\" + product.packedProduct,
                   "Complete", "");
    // The same upgrade-code entry is written under both the classes branch and the installer
    // branch. Each entry is an empty value named by the packed product code.
    for (const std::string& upgrades : {std::string(kClassesInstaller) + "\\UpgradeCodes\\",
                                        std::string(kInstaller) + "\\UpgradeCodes\\"}) {
      installer.Text(hklm, upgrades + product.packedUpgrade, product.packedProduct, "");
    }
    // Uninstall entries are keyed by the braced product code, unlike the packed keys above.
    const std::string uninstall = std::string(kUninstall) + "\\" + product.productCode;
    installer.Text(hklm, uninstall, "DisplayName", product.name);
    installer.Text(hklm, uninstall, "DisplayVersion", product.version);
    installer.Text(hklm, uninstall, "Publisher", "Velmora");
  }
}

// The system files whose versions the report lists.
void DemoMachine::SystemFiles(const ProductInstaller& installer) const {
  struct SystemFile {
    const char* name;
    std::array<uint16_t, 4> version;
  };
  // Each array holds the file's four version parts in order, e.g. {6, 1, 7601, 24545} for
  // ADVAPI32.DLL. Each file is passed to installer.Program with its path under windows/system32.
  static constexpr SystemFile files[] = {
      {"ADVAPI32.DLL", {6, 1, 7601, 24545}}, {"COMCTL32.DLL", {6, 10, 7601, 24483}},
      {"COMDLG32.DLL", {6, 1, 7601, 24000}}, {"GDI32.DLL", {6, 1, 7601, 24540}},
      {"MFC42.DLL", {6, 6, 8064, 0}},        {"MSCOMCTL.OCX", {6, 1, 98, 39}},
      {"MSVBVM60.DLL", {6, 0, 98, 32}},      {"MSVCRT.DLL", {7, 0, 7601, 17744}},
      {"NTDLL.DLL", {6, 1, 7601, 24545}},    {"OLE32.DLL", {6, 1, 7601, 24537}},
      {"OLEAUT32.DLL", {6, 1, 7601, 24541}}, {"RichEd20.DLL", {5, 31, 23, 1230}},
      {"RPCRT4.DLL", {6, 1, 7601, 24542}},   {"SHLWAPI.DLL", {6, 1, 7601, 24540}},
      {"USER32.DLL", {6, 1, 7601, 24545}},   {"VSFLEX7L.OCX", {7, 0, 1, 151}},
  };
  for (const SystemFile& file : files) {
    installer.Program(std::string("windows/system32/") + file.name, file.version);
  }
}

// The text and picture controls of the product-management product, registered by class.
void DemoMachine::Controls(const ProductInstaller& installer) const {
  struct Control {
    const char* progId;
    const char* classId;
    const char* folder;
    const char* file;
    // Companion files are placed in the same folder as the control file.
    std::vector<const char*> companions;
  };
  const Control controls[] = {
      {"TX.TextControl.110",
       "{6D2B1A30-5E4F-4A7B-8C9D-0E1F2A3B4C5D}",
       "Programme/TAV/bin/TX",
       "tx11.ocx",
       {"TXHelper.dll"}},
      {"LEAD.LeadCtrl.100",
       "{7E3C2B41-6F50-4B8C-9DAE-1F2A3B4C5D6E}",
       "windows/system32",
       "LTOCX10N.ocx",
       {"LeadCore.dll", "LeadDisplay.dll", "LeadFile.dll", "LeadImage.dll", "LeadBitmap.dll"}},
  };
  for (const Control& control : controls) {
    // The slash form, e.g. "Programme/TAV/bin/TX", becomes "C:\Programme\TAV\bin\TX" for the
    // registry. File paths given to the installer keep the slash form.
    std::string windowsFolder = std::string("C:\\") + control.folder;
    for (char& c : windowsFolder) c = c == '/' ? '\\' : c;
    // Each control gets two ClassesRoot default values: the ProgID's CLSID names the class, and
    // the class's InprocServer32 names the control file, e.g. "C:\windows\system32\LTOCX10N.ocx".
    installer.Text(hkey::ClassesRoot, std::string(control.progId) + "\\CLSID", "", control.classId);
    installer.Text(hkey::ClassesRoot, std::string("CLSID\\") + control.classId + "\\InprocServer32",
                   "", windowsFolder + "\\" + control.file);
    // The control and every companion file get the same version, 11.0.2.100.
    installer.Program(std::string(control.folder) + "/" + control.file, {11, 0, 2, 100});
    for (const char* companion : control.companions) {
      installer.Program(std::string(control.folder) + "/" + companion, {11, 0, 2, 100});
    }
  }
}

// Fluvero's data on a share of this computer: \\localhost\FVData is the machine's UNC entry
// for C:\FVData.
void DemoMachine::SharedFluveroData(const ProductInstaller& installer) const {
  // These are two data files of 307,200 bytes (300 KiB) and 2,048 bytes.
  installer.Data("FVData/Stammdaten/LIEFERANT.DAT", 300 * 1024);
  installer.Data("FVData/Stammdaten/KLEIN.DAT", 2048);
  // The share is a link under the root's dosdevices/unc/localhost. Its target is relative: the
  // three ".." steps climb from localhost, past unc and dosdevices, back to the root, then down
  // into drive_c/FVData.
  const std::string server = machine_.root + "/dosdevices/unc/localhost";
  // MakeFolders and MakeLink report success as 0. If either fails, this throws, and Run turns that
  // into exit code 1.
  if (machine_.files.MakeFolders(server) != 0 ||
      machine_.files.MakeLink("../../../drive_c/FVData", server + "/FVData") != 0) {
    throw std::runtime_error("cannot make the share " + server + "/FVData");
  }
  // Both value names receive the same UNC form of the share.
  for (const char* name : {"Data-Path", "RootDirec"}) {
    installer.Text(hkey::LocalMachine, "SOFTWARE\\Velmora Fluvero", name, "\\\\localhost\\FVData");
  }
}

}  // namespace velmora
