#include "info/clsInformation.h"

#include <cstdio>

#include "base/Guard.h"
#include "base/ProgramVersion.h"
#include "base/SecretMask.h"
#include "base/TextCompare.h"
#include "base/Trim.h"
#include "base/Utf8Text.h"
#include "base/VbError.h"
#include "base/modSPrintF.h"
#include "codec/CodePage.h"
#include "info/TextUpper.h"
#include "info/vlmUserAccountInfo.h"
#include "net/UrlParts.h"
#include "net/clsNICs.h"
#include "net/vlmPing.h"
#include "platform/app/AppObjects.h"
#include "platform/files/modMainHash.h"
#include "platform/machine/MachineSettings.h"
#include "platform/machine/RegionalFormat.h"
#include "platform/machine/ToolSettings.h"
#include "platform/machine/vlmSysInfo.h"
#include "platform/registry/modMainRegistry.h"

namespace velmora {
namespace {

constexpr const char* kComponent = "clsInformation";
// The rights test reads back no more than the few bytes it wrote.
constexpr uint64_t kTestFileLimit = 64 * 1024;

// The test moment of the date formats: 1 February 2003, 04:05:06.
constexpr DateTime kTestDate{2003, 2, 1, 4, 5, 6};

std::string TwoDigits(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", number);
  return text;
}

std::string Stamp(const DateTime& moment, const char* layout) {
  char text[80];
  std::snprintf(text, sizeof text, layout, moment.year, moment.month, moment.day, moment.hour,
                moment.minute, moment.second);
  return text;
}

// "\\server\share\...": the server's name; empty for any other path.
std::string ServerOfNetworkPath(const std::string& path) {
  if (path.size() < 3 || path.rfind("\\\\", 0) != 0) return "";
  const size_t end = path.find('\\', 2);
  if (end == std::string::npos) return "";
  return path.substr(2, end - 2);
}

// The built-in login of the article-management databases, assembled when it is needed.
std::string builtUser;
std::string builtPassword;

}  // namespace

clsInformation::clsInformation(const Services& services)
    : services_(services), reg_(std::make_unique<vlmRegistry>(services.app.MachineRegistry())) {
  if (!services_.now) services_.now = DateTime::Now;
  if (services_.programVersion.empty()) services_.programVersion = ProgramVersion();
  MakeCredentials();
}

clsInformation::~clsInformation() = default;

// ---- the interpreter ----

std::string clsInformation::Information(const std::string& iCommandLine, bool iOutput,
                                        bool iWrite) {
  std::string caption;
  return Information(iCommandLine, caption, iOutput, iWrite);
}

std::string clsInformation::Information(const std::string& iCommandLine, std::string& iCaption,
                                        bool iOutput, bool iWrite) {
  Guard guard(kComponent, "Information", this);
  std::string value;
  bool isValue = true;
  guard.Do([&] {
    commandLine_.INIT(iCommandLine);
    isValue = Dispatch(FoldCase(commandLine_.Parameter(0)), value, iWrite);
  });
  if (guard.Left()) return "";
  if (!isValue) return "";
  if (iOutput) {
    if (iCaption.empty()) iCaption = defaultCaption_;
    Out().Comment(iCaption, value);
  }
  return value;
}

// True for a value topic (its value in `value`), false for a topic that wrote lines.
bool clsInformation::Dispatch(const std::string& word, std::string& value, bool iWrite) {
  const InformationTopics::Topic* product =
      services_.topics ? services_.topics->Find(word) : nullptr;
  if (product) {
    (*product)(report_, iWrite);
  } else if (word == "head") {
    Head();
  } else if (word == "tracert") {
    TraceRoute();
  } else if (word == "sys") {
    SystemInformation();
  } else if (word == "nics") {
    NICs();
  } else if (word == "regenumvalues") {
    GetRegValueEnum(false);
  } else if (word == "regenumvaluesex") {
    GetRegValueEnum(true);
  } else if (word == "localshares") {
    GetLocalShares();
  } else if (word == "ieconfiguration") {
    TestIEConfig();
  } else if (word == "reg") {
    value = GetRegValue();
    return true;
  } else if (word == "filever") {
    value = FileVersion();
    return true;
  } else {
    return true;
  }
  return false;
}

// ---- shared helpers ----

std::string clsInformation::Combine(const std::string& pString1, const std::string& pString2) {
  Guard guard(kComponent, "Combine");
  const Bytes text = CodePage::Utf8ToAnsi(pString1);
  const Bytes key = CodePage::Utf8ToAnsi(pString2);
  Bytes combined;
  guard.Do([&] {
    if (key.size() < 2) throw VbError(vbErr::DivisionByZero, "Division by zero", "VelmoraST");
    for (size_t i = 1; i <= text.size(); ++i) {
      const size_t at = i % (key.size() - 1);  // 1-based position at + 1
      combined += static_cast<char>(text[i - 1] ^ key[at]);
    }
  });
  return CodePage::AnsiToUtf8(combined);
}

// A part is a whole number in decimal digits, leading zeros and a "+" allowed, blanks around it;
// anything else is no number. The address comes back in its plain form ("0010" is "10").
std::optional<std::string> clsInformation::DottedAddress(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t dot = text.find('.'); dot != std::string::npos; dot = text.find('.', start)) {
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
  parts.push_back(text.substr(start));
  if (parts.size() != 4) return {};
  std::string plain;
  for (const std::string& part : parts) {
    std::string_view digits = Trim(part, " ");
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
      throw VbError(vbErr::TypeMismatch, "Type mismatch", "VelmoraST");
    }
    const size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
    digits.remove_prefix(first);
    if (digits.size() > 3 || std::stoi(std::string(digits)) > 255) return {};
    plain += (plain.empty() ? "" : ".") + std::string(digits);
  }
  return plain;
}

bool clsInformation::isValid(const std::string& text) {
  Guard guard(kComponent, "isValid", this);
  bool valid = false;
  guard.Do([&] { valid = DottedAddress(text).has_value(); });
  return valid;
}

std::string clsInformation::MoreInfo(const std::string& text) {
  const Bytes codes = CodePage::Utf8ToAnsi(text);
  std::string result = text + "|Len=" + std::to_string(codes.size()) + "|AsciiCodes:";
  for (const char c : codes) result += std::to_string(static_cast<unsigned char>(c)) + " ";
  return result;
}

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

// ---- head and system topics ----

void clsInformation::Head() {
  const DateTime now = services_.now();
  Out().Header("Test Report");
  Out().Comment("Service-Tool-Version : " + services_.programVersion);
  Out().Comment("Current Time         : " + Stamp(now, "%04d-%02d-%02d %02d:%02d:%02d"));
}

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
    Out().Status(modSPrintF::mmSPrintF("Free Space on [*]", temp.substr(0, 3)),
                 info.DriveSpaceFreeStr(temp), info.DriveSpaceFree(temp) > 2097152u);
  });
  Out().Comment("Current Date        ", Stamp(services_.now(), "%04d%02d%02d %02d%02d%02d"));
  const std::string general = dates.GeneralDate(kTestDate);
  Out().Status("DateFormat [general]", general, general == "01.02.2003 04:05:06");
  Out().Comment("DateFormat [long   ]", dates.LongDate(kTestDate));
  Out().Comment("DateFormat [short  ]", dates.ShortDate(kTestDate));
}

void clsInformation::OSDetect(std::string& name, std::string& version) {
  const WindowsVersion record = services_.version
                                    ? services_.version()
                                    : MachineSettings::Version(services_.app.MachineRegistry());
  const int major = static_cast<int>(record.major);
  const int minor = static_cast<int>(record.minor);
  const int build = static_cast<int16_t>(record.build & 0xFFFF);
  std::string system;
  switch (record.platformId) {
    case 0:
      system = "32s";
      break;
    case 1:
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
  name = system + " " + record.servicePack.substr(0, record.servicePack.find('\0'));
  version = std::to_string(major) + "." + std::to_string(minor) + " (Build " +
            std::to_string(build) + ")";
}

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
      if (server == "?") server = ToolSettings(*services_.app.gRegistry).TAVDefaultServer();
    } else if (product == "KR") {
      server = KaromatServer();
    }
  });
  // The host with its port, if any.
  server = UrlParts::Split(server).authority;
  // A dotted address goes on in its plain form, to the trace and the name resolution alike.
  if (isValid(server)) return DottedAddress(server).value_or(server);
  return vlmPing(services_.icmp).GetHostIP(server);
}

// The server in the article-management product's enciphered data-source settings, read with
// the general-component objects kept since start-up; empty without them.
std::string clsInformation::KaromatServer() {
  const AppObjects::KeptGenObjects& kept = services_.app.KaromatObjects;
  if (!kept.crypt) return "";
  vlmRegistry registry(services_.app.MachineRegistry());
  vlmRegistry::Args args;
  args.KeyPath = "SOFTWARE\\QDXPro\\qdxData";
  args.MainKey = hkey::LocalMachine;
  const std::string cipher = registry.Value("GeneralDataSourceConfiguration", "", args);
  if (cipher.empty()) return "";
  const std::string settings = kept.crypt->DecryptText(cipher, true, "registry", 0);
  return kept.structure ? kept.structure->ReadField(settings, "HTTPSVR") : "";
}

// ---- registry and file-version topics ----

std::string clsInformation::GetRegValue() {
  const std::string name = commandLine_.Parameter(1);
  std::string keyPath = commandLine_.Parameter(2);
  if (keyPath.empty() || UpperAscii(keyPath) == "NULL") keyPath = "[_Std]";
  const std::string mainWord = commandLine_.Parameter(3);
  vlmRegistry::Args args;
  args.KeyPath = keyPath;
  args.MainKey = mainWord.empty() ? -1 : MainKeyFromName(mainWord);
  const std::string value = reg_->Value(name, "", args);
  defaultCaption_ = "Reg-Value " + keyPath + "\\" + name;
  return value;
}

void clsInformation::GetRegValueEnum(bool iWithValues) {
  Guard guard(kComponent, "GetRegValueEnum", this);
  const std::string caption = commandLine_.Parameter(1);
  const std::string pattern = commandLine_.Parameter(2);
  std::string keyPath = commandLine_.Parameter(3);
  if (keyPath.empty()) keyPath = "[_Std]";
  int32_t mainKey = MainKeyFromName(commandLine_.Parameter(4));
  std::string listed = keyPath;
  const std::vector<std::string> names = reg_->Values(listed, pattern, mainKey);
  for (const std::string& name : names) {
    guard.Do([&] {
      if (!iWithValues) {
        Out().Comment(caption, name);
        defaultCaption_ = "Reg-Value " + keyPath + "\\" + name;
        return;
      }
      vlmRegistry::Args args;
      args.KeyPath = keyPath;
      args.MainKey = mainKey;
      const std::string value = reg_->Value(name, "", args);
      Out().Comment(caption, name + " = " + value);
      defaultCaption_ = "Reg-Value " + keyPath + "\\" + name + " = " + value;
    });
  }
}

std::string clsInformation::FileVersion(std::string iFilePathName) {
  if (iFilePathName.empty()) iFilePathName = commandLine_.Parameter(1);
  const AppObjects& app = services_.app;
  std::string value = "not existing";
  if (app.gFileUtility->FileExist(iFilePathName)) {
    value = app.gFileInfo->FileVersion(iFilePathName, true) + " (" +
            modMain::Hash(*app.gFileUtility, iFilePathName) + ")";
  }
  defaultCaption_ = "FileVer (" +
                    (commandLine_.Parameter(2) == "nopath" ? vlmFileUtility::FileName(iFilePathName)
                                                           : iFilePathName) +
                    ")";
  return value;
}

// ---- article-management helpers ----

// The test file is written in place (a file of that name may be there already), read back and
// removed, all through the machine's file service.
bool clsInformation::TestPathRights(const std::string& iFile, std::string& oError) {
  const vlmFileUtility& files = *services_.app.gFileUtility;
  const std::string text = iFile + "\r\n";
  int32_t length = static_cast<int32_t>(CodePage::Utf8ToAnsi(text).size());
  int32_t start = 1;
  if (files.FileString(iFile, length, start, true, text) != 0) {
    oError = "Error while opening " + iFile + " for access WRITE";
    return false;
  }
  Bytes content;
  bool result = false;
  const std::optional<std::string> host = services_.app.Paths().ToHost(iFile);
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

// ---- network, browser and account topics ----

void clsInformation::TraceRoute() {
  Guard guard(kComponent, "TraceRoute", this);
  const AppObjects& app = services_.app;
  std::string last;
  if (app.SortivaPresent) {
    guard.Do([&] {
      const std::string address = GetIP("SV");
      last = address;
      if (!isValid(address)) return;
      Out().Header("ROUTE TO SV ONLINE SERVER - " + address);
      std::string host = address;
      TraceRT(host);
      vlmRegistry::Args args;
      args.KeyPath = "software\\velmora\\sortiva";
      DataPathRoute(reg_->Value("QDX-PATH", "", args), "ROUTE TO SV Data Path SERVER");
    });
  }
  if (app.TAVPresent) {
    guard.Do([&] {
      const std::string address = GetIP("TAV");
      last = address;
      if (!isValid(address)) return;
      Out().Header("ROUTE TO TAV ONLINE SERVER - " + address);
      std::string host = address;
      TraceRT(host);
    });
  }
  if (app.KaromatPresent) {
    guard.Do([&] {
      const std::string address = GetIP("KR");
      if (!isValid(address) || CompareText(address, last, TextCompareMode) == 0) return;
      Out().Header("ROUTE TO KR ONLINE SERVER - " + address);
      std::string host = address;
      TraceRT(host);
      vlmRegistry::Args args;
      args.KeyPath = "software\\qdxpro";
      DataPathRoute(reg_->Value("QDX-PATH", "", args), "ROUTE TO KR Data Path SERVER");
    });
  }
  if (app.FluveroPresent) {
    guard.Do([&] {
      vlmRegistry::Args args;
      args.KeyPath = "SOFTWARE\\Velmora Fluvero";
      std::string path = reg_->Value("QDX-PATH", "", args);
      if (path.empty()) {
        args.KeyPath = "SOFTWARE\\QDXpro Fluvero";
        path = reg_->Value("QDX-PATH", "", args);
      }
      DataPathRoute(path, "ROUTE TO FV Data Path SERVER");
    });
  }
}

// A network path ("\\server\share...") gets a route to its server.
void clsInformation::DataPathRoute(const std::string& path, const char* header) {
  std::string server = ServerOfNetworkPath(path);
  if (server.empty()) return;
  Out().Header(header);
  TraceRT(server);
}

void clsInformation::TraceRT(std::string& iHost) {
  if (iHost.empty()) iHost = commandLine_.Parameter(1);
  vlmPing ping(services_.icmp, services_.app.DecimalSeparator());
  int32_t result = 1;
  const std::vector<std::string> lines = ping.TraceRoute(iHost, 5, result, -1);
  Out().Status("TraceRT host", iHost, result == 0);
  for (size_t i = 0; i < lines.size(); ++i) {
    Out().Comment("... " + TwoDigits(static_cast<int>(i)), lines[i]);
  }
}

void clsInformation::NICs() {
  Guard guard(kComponent, "NICs", this);
  Out().Header("Network Adapter Information");
  clsNICs nics(services_.adapters);
  vlmStrings& strings = *services_.app.gStrings;
  for (int32_t i = 1; i <= nics.Count(); ++i) {
    guard.Do([&] {
      clsNIC& nic = nics.Item(i);
      Out().Comment("NIC#" + TwoDigits(i),
                    nic.Description() + " [" +
                        strings.FormatBytes(nic.SpeedBitPerSec(), "Bit/s", 1000) + "]");
      Out().Comment("      ", std::to_string(nic.MTU()) + "  /  " + nic.StatusAdmin() + "  /  " +
                                  nic.IPInterfaceType());
    });
  }
}

int32_t clsInformation::TestIEConfig() {
  Guard guard(kComponent, "TestIEConfig", this);
  static const char* kSettings = "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\Internet Settings";
  vlmRegistry registry(services_.app.MachineRegistry());
  Out().Header("INTERNET EXPLORER CONFIGURATION");
  int32_t mainKey = hkey::CurrentUser;
  guard.Do([&] {
    vlmRegistry::Args args;
    args.KeyPath = kSettings;
    args.MainKey = hkey::LocalMachine;
    const std::string only = "0" + registry.Value("Security_HKLM_only", "", args);
    if (std::strtod(only.c_str(), nullptr) == 1) mainKey = hkey::LocalMachine;
  });
  vlmRegistry::Args args;
  args.KeyPath = kSettings;
  args.MainKey = mainKey;
  Out().Status("ProxyEnable   : " + MoreInfo(registry.Value("ProxyEnable", "", args)), "", false);
  // A proxy login written into the setting is used, but its password is never shown.
  Out().Comment("ProxyServer   : " +
                SecretMask::ProxyList(registry.Value("ProxyServer", "", args)));
  Out().Comment("ProxyOverride : " +
                SecretMask::ProxyList(registry.Value("ProxyOverride", "", args)));
  static const struct {
    int32_t setting;
    const char* description;
    bool comment;
  } zones[] = {{5120, "Active scripting", true},
               {5122, "Scripting of Java programs", true},
               {5126, "Access data sources across domains", true},
               {5639, "Navigate sub-frames across different domains", true},
               {7168, "Java permissions", false}};
  for (const auto& zone : zones) {
    guard.Do([&] {
      const std::string text =
          modMain::IESecSetting(services_.app.MachineRegistry(), mainKey, zone.setting, 3) +
          zone.description;
      if (zone.comment) {
        Out().Comment(text);
      } else {
        Out().Status(text, "", false);
      }
    });
  }
  return 0;
}

void clsInformation::GetLocalShares() {
  Guard guard(kComponent, "GetLocalShares", this);
  Out().Header("LOCAL SHARES");
  std::vector<ShareInfo> shares;
  guard.Do([&] {
    vlmSysInfo info(services_.facts, services_.app.MachineRegistry(), services_.app.Paths());
    modMain::EnumShares(services_.shares, shares, "", info.ComputerName());
  });
  size_t longest = 0;
  for (ShareInfo& share : shares) {
    share.NetName = TextUpper::Of(share.NetName);
    share.Path = TextUpper::Of(share.Path);
    longest = std::max(longest, Utf8Text::Length(share.NetName));
  }
  // Passes over a range that shrinks by one, until a pass swaps nothing.
  for (size_t end = shares.size(); end > 1; --end) {
    bool swapped = false;
    for (size_t i = 0; i + 1 < end; ++i) {
      if (shares[i].Path > shares[i + 1].Path) {
        std::swap(shares[i], shares[i + 1]);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
  for (const ShareInfo& share : shares) {
    if (share.ShareType != 0) continue;
    Out().Comment(Utf8Text::Fit(share.NetName, longest + 1, ' ') + " => " + share.Path);
  }
}

int32_t clsInformation::TestUsersGroups() {
  Guard guard(kComponent, "TestUsersGroups", this);
  guard.Do([&] {
    vlmUserAccountInfo account(services_);
    account.SetReport(report_);
    account.UserGroups();
  });
  return 0;
}

}  // namespace velmora
