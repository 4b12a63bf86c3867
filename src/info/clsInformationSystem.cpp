// The head and system topics of the information interpreter.
#include "info/clsInformation.h"

#include <cstdio>

#include "base/Guard.h"
#include "base/modSPrintF.h"
#include "net/UrlParts.h"
#include "net/vlmPing.h"
#include "platform/machine/MachineSettings.h"
#include "platform/machine/RegionalFormat.h"
#include "platform/machine/ToolSettings.h"
#include "platform/machine/vlmSysInfo.h"

namespace velmora {
namespace {

// The test moment of the date formats: 1 February 2003, 04:05:06.
constexpr DateTime kTestDate{2003, 2, 1, 4, 5, 6};

// The layout receives year, month, day, hour, minute and second as six ints in that order, so a
// layout must use them in that order. Output longer than 79 characters is cut.
std::string Stamp(const DateTime& moment, const char* layout) {
  char text[80];
  std::snprintf(text, sizeof text, layout, moment.year, moment.month, moment.day, moment.hour,
                moment.minute, moment.second);
  return text;
}

}  // namespace

// Writes the report header with the tool version and the current time, then one status line marked
// false for each damaged registry hive.
void clsInformation::Head() {
  const DateTime now = services_.now();
  Out().Header("Test Report");
  Out().Comment("Service-Tool-Version : " + services_.programVersion);
  Out().Comment("Current Time         : " + Stamp(now, "%04d-%02d-%02d %02d:%02d:%02d"));
  // A hive that cannot be read hides every key in it: the products would look uninstalled.
  for (const Registry::Damage& damage : services_.app.MachineRegistry().Damaged()) {
    // A line of 0 marks a file that could not be read at all. Any other line is where reading of a
    // file that is not a registry file stopped.
    Out().Status("Registry damaged     ",
                 damage.line == 0 ? damage.file + " cannot be read"
                                  : damage.file + " is no registry file: reading stopped at line " +
                                        std::to_string(damage.line),
                 false);
  }
}

// Writes the computer, user, Windows version, memory, directory, free-space and date-format facts.
// Facts with a threshold or an expected value are written as status lines.
void clsInformation::SystemInformation() {
  Guard guard(kComponent, "SystemInformation", this);
  std::string name, version;
  guard.Do([&] { OSDetect(name, version); });
  vlmSysInfo info(services_.facts, services_.app.MachineRegistry(), services_.app.Paths());
  const RegionalFormat dates(MachineSettings::Regional(services_.app.MachineRegistry()));
  Out().Header("SYSTEM-INFORMATION");
  guard.Do([&] { Out().Comment("Computer-Name", info.ComputerName()); });
  guard.Do([&] { Out().Comment("Computer-User", info.ComputerUser(false)); });
  Out().Comment("Windows-Version", name);
  Out().Comment("System-Version", version);
  guard.Do(
      [&] { Out().Status("Memory Phys. Avail.", info.MemoryStr(3), info.Memory(3) > 33554432u); });
  guard.Do(
      [&] { Out().Status("Memory Virt. Avail.", info.MemoryStr(7), info.Memory(7) > 1048576u); });
  guard.Do(
      [&] { Out().Status("Memory Page. Total.", info.MemoryStr(4), info.Memory(4) > 1048576u); });
  const std::string windows = info.WindowsDirectory();
  const std::string system = info.WindowsSystemDirectory();
  Out().Status("Windows-MainPath", windows, !windows.empty());
  Out().Status("Windows-SysPath ", system, !system.empty());
  std::string temp;
  guard.Do([&] { temp = info.WindowsTempPath(false); });
  Out().Status("Windows-TempPath", temp, !temp.empty());
  guard.Do([&] {
    // The first three characters of the temp path, such as "C:\" of "C:\Temp", name the drive in
    // the label.
    Out().Status(modSPrintF::mmSPrintF("Free Space on [*]", temp.substr(0, 3)),
                 info.DriveSpaceFreeStr(temp), info.DriveSpaceFree(temp) > 2097152u);
  });
  Out().Comment("Current Date        ", Stamp(services_.now(), "%04d%02d%02d %02d%02d%02d"));
  const std::string general = dates.GeneralDate(kTestDate);
  // The general form of 1 February 2003, 04:05:06 passes only as "01.02.2003 04:05:06", with the
  // day first and dots between parts. The long and short forms are only shown.
  Out().Status("DateFormat [general]", general, general == "01.02.2003 04:05:06");
  Out().Comment("DateFormat [long   ]", dates.LongDate(kTestDate));
  Out().Comment("DateFormat [short  ]", dates.ShortDate(kTestDate));
}

void clsInformation::OSDetect(std::string& name, std::string& version) {
  // An injected version source, when set, is used instead of the registry.
  const WindowsVersion record = services_.version
                                    ? services_.version()
                                    : MachineSettings::Version(services_.app.MachineRegistry());
  const int major = static_cast<int>(record.major);
  const int minor = static_cast<int>(record.minor);
  // Only the low 16 bits of the build are kept.
  const int build = static_cast<int16_t>(record.build & 0xFFFF);
  std::string system;
  switch (record.platformId) {
    case 0:
      system = "32s";
      break;
    case 1:
      // Version 4.10 with build 1998 gives "98", and any other build gives "98 SE"; any major
      // above 4 also lands here. 4.90 fails this test, because its minor is not 10, and reaches
      // "ME" below.
      if (major > 4 || (major == 4 && minor == 10)) {
        system = build == 1998 ? "98" : "98 SE";
      } else if (major == 4 && minor == 0) {
        system = "95";
      } else if (major == 4 && minor == 90) {
        system = "ME";
      } else {
        system = "9x/ME Unknown Major: " + std::to_string(major);
      }
      break;
    case 2:
      if (major == 4) {
        system = "NT";
      } else if (major == 5) {
        // Minors above 2 show as "5.n".
        system = minor == 0   ? "2000"
                 : minor == 1 ? "XP"
                 : minor == 2 ? "2003 Server"
                              : std::to_string(major) + "." + std::to_string(minor);
      } else if (major == 6) {
        system = "Vista (" + std::to_string(major) + "." + std::to_string(minor) + ")";
      } else {
        system = "NT Unknown Major: " + std::to_string(major);
      }
      break;
    default:
      system = "Unknown PlatformID: " + std::to_string(record.platformId);
      break;
  }
  // The service-pack text is cut at its first NUL. Platform 2, version 5.1 and "Service Pack 2"
  // give "XP Service Pack 2".
  name = system + " " + record.servicePack.substr(0, record.servicePack.find('\0'));
  version = std::to_string(major) + "." + std::to_string(minor) + " (Build " +
            std::to_string(build) + ")";
}

// Returns the address of a product's online server: SV and TAV come from their registry values and
// KR from its enciphered settings. Any other product leaves the server empty.
std::string clsInformation::GetIP(const std::string& product) {
  Guard guard(kComponent, "GetIP", this);
  std::string server;
  guard.Do([&] {
    vlmRegistry registry(services_.app.MachineRegistry());
    vlmRegistry::Args args;
    args.MainKey = hkey::LocalMachine;
    if (product == "SV") {
      args.KeyPath = "SOFTWARE\\Velmora\\Sortiva";
      server = registry.Value("SVWin-HTTP-Server", "", args);
    } else if (product == "TAV") {
      args.KeyPath = "SOFTWARE\\Velmora\\TAV";
      server = registry.Value("MainURL", "", args);
      // A MainURL of "?" is replaced by the tool's default TAV server.
      if (server == "?") server = ToolSettings(*services_.app.gRegistry).TAVDefaultServer();
    } else if (product == "KR") {
      server = KaromatServer();
    }
  });
  // The host with its port, if any.
  server = UrlParts::Split(server).authority;
  // A dotted address goes on in its plain form, to the trace and the name resolution alike.
  if (isValid(server)) return DottedAddress(server).value_or(server);
  // A name that isValid rejects is resolved through GetHostIP.
  return vlmPing(services_.icmp).GetHostIP(server);
}

// The server in the article-management product's enciphered data-source settings, read with
// the general-component objects kept since start-up; empty without them.
std::string clsInformation::KaromatServer() {
  const AppObjects::KeptGenObjects& kept = services_.app.KaromatObjects;
  // Returns empty when the crypt object, the stored cipher text or the structure object is
  // missing.
  if (!kept.crypt) return "";
  vlmRegistry registry(services_.app.MachineRegistry());
  vlmRegistry::Args args;
  args.KeyPath = "SOFTWARE\\QDXPro\\qdxData";
  args.MainKey = hkey::LocalMachine;
  const std::string cipher = registry.Value("GeneralDataSourceConfiguration", "", args);
  if (cipher.empty()) return "";
  // The decrypted settings are then read for their "HTTPSVR" field.
  const std::string settings = kept.crypt->DecryptText(cipher, true, "registry", 0);
  return kept.structure ? kept.structure->ReadField(settings, "HTTPSVR") : "";
}

}  // namespace velmora
