/*
 * Writes the maker's products onto a machine as their setups would leave them. Each product method
 * sets registry text values and creates program files that carry version resources, plus data
 * files of given sizes, below the machine's drive C:. Every write goes through File or Text, which
 * create missing folders and keys first and throw on any failure, so a call either finishes or
 * stops partway with an exception. Karomat also enciphers its data-source settings with the
 * Karomat edition's crypt object, builds the database set in its db folder and writes the
 * master-information file. The methods do not depend on one another, though Layoria writes TAV's
 * install path too.
 */
#include "tools/ProductInstaller.h"

#include <stdexcept>

#include "platform/machine/ToolSettings.h"
#include "platform/maker/GenComponent.h"
#include "platform/maker/GenCrypt.h"
#include "platform/maker/GenStructure.h"
#include "platform/maker/ISignedCreator.h"
#include "platform/registry/RegistryData.h"
#include "tools/KaromatDatabaseSet.h"
#include "tools/PeImage.h"

namespace velmora {
namespace {

constexpr const char* kSortiva = "SOFTWARE\\Velmora\\Sortiva";
constexpr const char* kTAV = "SOFTWARE\\Velmora\\TAV";
constexpr const char* kLayoria = "SOFTWARE\\Velmora\\Layoria";
constexpr const char* kFluvero = "SOFTWARE\\Velmora Fluvero";
constexpr const char* kKaromat = "SOFTWARE\\QDXPro";
// 200 KiB, 204800 bytes. Data sizes are set around it: SVDATA.MDB is 1024 bytes above it,
// ARTIKEL.DAT is exactly at it, and KLEIN.DAT is half of it.
constexpr size_t kLarge = 200 * 1024;

// Cuts at the last '/', so ".../C/SVData/LIESMICH.TXT" gives ".../C/SVData". A path with no slash
// comes back whole, because rfind returns npos and substr then keeps everything.
std::string Parent(const std::string& path) {
  return path.substr(0, path.rfind('/'));
}

}  // namespace

void ProductInstaller::File(const std::string& belowC, const std::string& contents) const {
  const std::string path = machine_.driveC + "/" + belowC;
  HostFileSystem& files = machine_.files;
  // Folders are made before the file is written; a nonzero result from either step throws with the
  // full host path.
  const int error = files.MakeFolders(Parent(path));
  if (error != 0 || files.Replace(path, contents, 0) != 0) {
    throw std::runtime_error("cannot write " + path);
  }
}

void ProductInstaller::Text(int32_t root, const std::string& key, const std::string& name,
                            const std::string& text) const {
  Registry& registry = machine_.registry;
  // The key is created before its value is set, and a failure in either step throws with key and
  // value name.
  if (registry.CreateKey(root, key) != 0 ||
      registry.SetValue(root, key, name, regType::Sz, RegistryData::String(text)) != 0) {
    throw std::runtime_error("cannot write " + key + "\\" + name);
  }
}

void ProductInstaller::Program(const std::string& belowC, std::array<uint16_t, 4> version) const {
  // Only the version is set on the image; its built bytes become the file's contents.
  PeImage pe;
  pe.version = version;
  File(belowC, pe.Build());
}

void ProductInstaller::Data(const std::string& belowC, size_t size) const {
  // Bytes cycle through the alphabet, so byte i is 'A' + i mod 26; byte 27 is 'B'. The file gets
  // exactly `size` bytes.
  std::string contents(size, '\0');
  for (size_t i = 0; i < size; ++i) contents[i] = static_cast<char>('A' + i % 26);
  File(belowC, contents);
}

void ProductInstaller::Sortiva() const {
  const int32_t hklm = hkey::LocalMachine;
  const std::string printers = std::string(kSortiva) + "\\PrintListPrinterSettings";
  Text(hklm, kSortiva, "QDX-PATH", "C:\\Programme\\Sortiva");
  Text(hklm, kSortiva, "Data-Path", "C:\\SVData");
  Text(hklm, kSortiva, "kdnr", "4711");
  Text(hklm, kSortiva, "build", "2026.12.1");
  Text(hklm, kSortiva, "PicCachePath", "C:\\SVData\\Cache");
  Text(hklm, kSortiva, "SVWin-HTTP-Server", server_ + "/svwin/");
  // Printer assignments go in a subkey of the product key, one value per form name.
  Text(hklm, printers, "Rechnung", "HP LaserJet");
  Text(hklm, printers, "Etikett", "Zebra");
  Program("Programme/Sortiva/BIN/SV.EXE", {8, 2, 0, 117});
  Program("Programme/Sortiva/SHARED/qdxGenH.dll", {3, 1, 0, 5});
  Program("Programme/Sortiva/SHARED/SVCore.dll", {8, 2, 0, 117});
  Data("SVData/SVDATA.MDB", kLarge + 1024);
  Data("SVData/Artikel/ARTIKEL.DAT", kLarge);
  Data("SVData/Artikel/KLEIN.DAT", 102400);
  Data("SVData/LIESMICH.TXT", 500);
  Data("SVData/ClipArt/TradeMarks/VelmoraLogo.bmp", 4096);
}

void ProductInstaller::TAV() const {
  Text(hkey::LocalMachine, kTAV, "InstallPath", "C:\\Programme\\TAV");
  Text(hkey::LocalMachine, kTAV, "MainURL", server_ + "/tavportal/");
  // TAV writes to two roots: install path and portal address under the machine, setup state and
  // last user under the current user.
  Text(hkey::CurrentUser, kTAV, "SetupFinished", "1");
  Text(hkey::CurrentUser, kTAV, "LastUser", "anna");
  Program("Programme/TAV/TAV.EXE", {5, 0, 3, 12});
}

void ProductInstaller::Layoria() const {
  const int32_t hkcu = hkey::CurrentUser;
  // Layoria's program files lie below C:\Programme\TAV, so TAV's machine install path is written
  // here as well.
  Text(hkey::LocalMachine, kTAV, "InstallPath", "C:\\Programme\\TAV");
  Text(hkcu, kLayoria, "ServerSideFileSystem", "0");
  Text(hkcu, kLayoria, "LastLayout", "Preisschild");
  Text(hkcu, std::string(kLayoria) + "\\ctlCellEdit", "FontSize", "10");
  Text(hkcu, std::string(kLayoria) + "\\FormPos", "Left", "120");
  Text(hkcu, std::string(kLayoria) + "\\PrintListPrinterSettings", "Etikett", "Zebra");
  Program("Programme/TAV/bin/Layoria/Layoria.exe", {2, 4, 0, 31});
  Program("Programme/TAV/bin/LD/LDCore.dll", {2, 4, 0, 31});
  Program("Programme/TAV/bin/TX/TXCore.dll", {14, 0, 0, 2});
}

void ProductInstaller::Fluvero() const {
  const int32_t hklm = hkey::LocalMachine;
  Text(hklm, kFluvero, "QDX-PATH", "C:\\Programme\\Fluvero");
  Text(hklm, kFluvero, "Data-Path", "C:\\FVData");
  Text(hklm, kFluvero, "RootDirec", "C:\\FVData");
  Text(hklm, kFluvero, "PicCachePath", "C:\\FVData\\Cache");
  Program("Programme/Fluvero/BIN/FVServer.EXE", {1, 9, 0, 4});
}

void ProductInstaller::Karomat(double today, const std::string& user, const std::string& password,
                               const std::string& kr32) const {
  const int32_t hklm = hkey::LocalMachine;
  Text(hklm, kKaromat, "QDX-PATH", "C:\\Programme\\Karomat");
  Text(hklm, kKaromat, "Data-Path", "C:\\KRData");
  Text(hklm, kKaromat, "kdnr", "4711");
  Text(hklm, kKaromat, "build", "1412");
  Text(hklm, kKaromat, "PicCachePath", "C:\\KRData\\Bilder");
  // The crypt object comes from the Karomat edition's component. The dynamic_cast on a reference
  // throws std::bad_cast if that object is no GenCrypt.
  SignedCreator creator;
  const auto crypt =
      GenComponent(GenComponent::Edition::Karomat, machine_.registry, machine_.facts, machine_.root)
          .CreateGenObject(GenObject::kCrypt, creator);
  std::string settings;
  GenStructure::WriteField(settings, "HTTPSVR", kr32.empty() ? server_ + "/kr32/" : kr32);
  GenStructure::WriteField(settings, "DBTYPE", "JET");
  Text(hklm, std::string(kKaromat) + "\\qdxData", "GeneralDataSourceConfiguration",
       dynamic_cast<const GenCrypt&>(*crypt).EncryptText(settings));
  Program("Programme/Karomat/Karomat32/Karomat32.EXE", {14, 12, 0, 1412});
  Program("Programme/Karomat/SHARED/qdxGen.dll", {3, 1, 0, 5});
  // The db folder is created before Build, because the database set requires it to exist.
  const std::string db = machine_.driveC + "/KRData/db";
  if (machine_.files.MakeFolders(db) != 0) throw std::runtime_error("cannot make " + db);
  KaromatDatabaseSet(machine_.files, db).Build(today, 10, user, password);
  // The same login goes into the tool's own settings key, so the tool can later open the databases
  // it just built.
  Text(hklm, ToolSettings::kKey, "KaromatDBUser", user);
  Text(hklm, ToolSettings::kKey, "KaromatDBPassword", password);
  // This PRIVATE.MDB in Sicherung is 1024 bytes of alphabet filler, not one of the databases that
  // Build writes in db.
  Data("KRData/Sicherung/PRIVATE.MDB", 1024);
  // A fresh install writes the master-information file with MTI "0".
  KaromatInfoFile("0");
}

// Fields are written in the order shown, and the file lands in the db folder, whose folders File
// creates if they are missing.
void ProductInstaller::KaromatInfoFile(const std::string& mti) const {
  std::string info;
  GenStructure::WriteField(info, "BUILD", "1412");
  GenStructure::WriteField(info, "MTI", mti);
  GenStructure::WriteField(info, "MCI", "KR-0815");
  GenStructure::WriteField(info, "MCN", "Musterhandel GmbH");
  GenStructure::WriteField(info, "MCD", "Hauptstelle");
  File("KRData/db/INFOFILE", info);
}

}  // namespace velmora
