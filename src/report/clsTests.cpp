/*
 * Runs the tool's checks and writes their results to the report through Out(). Single checks are
 * text commands that commandLine_ splits and RunCommand dispatches on their first word; Assume
 * runs one and can write a status line captioned by lastDescription_, which each check sets.
 * Product, permission, connection-speed, printer, system-file and installed-component tests are
 * built from such checks or write their own lines, each step wrapped in guard.Do of a Guard named
 * after its method. The constructor sets up the HTTP client with the run's limits and event
 * handlers, and a second registry object whose enumeration events collect displayNames_ and then
 * sort and write them.
 */
#include "report/clsTests.h"

#include <chrono>
#include <cmath>
#include <limits>

#include "base/FormatPicture.h"
#include "base/Guard.h"
#include "base/SteadyClock.h"
#include "base/TextCompare.h"
#include "base/Utf8Text.h"
#include "base/VbError.h"
#include "base/modQuickSort.h"
#include "net/ConnectedState.h"
#include "net/UrlParts.h"
#include "net/vlmPing.h"
#include "platform/files/modMainFiles.h"
#include "platform/files/vlmFileEnumerator.h"
#include "platform/host/Ui.h"
#include "platform/machine/ToolSettings.h"
#include "platform/machine/vlmSysInfo.h"
#include "platform/registry/modMainRegistry.h"
#include "report/modPrinterEnum.h"

namespace velmora {
namespace {

// The component name every Guard of this file is given.
constexpr const char* kComponent = "clsTests";
// The run-time error of a number beyond its type.
constexpr int32_t kOverflow = 6;
// The access mask RegWriteAccess asks for; the check passes only when exactly this mask is
// granted.
constexpr uint32_t kWriteDac = 0x20000;
// What a check keeps of an answer whose body it does not look into.
constexpr uint64_t kAnswerKeep = 1 << 20;
// TestInstalledComponents enumerates the subkeys of this key under the local machine.
constexpr const char* kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

bool ContainsText(const std::string& text, const std::string& part) {
  // Both sides are folded, so the search ignores case; an empty part is found in any text.
  return FoldCase(text).find(FoldCase(part)) != std::string::npos;
}

// The host name of a site's address: no scheme, port or path.
std::string HostOf(const std::string& address) {
  return UrlParts::Split(address).host;
}

std::string Rate(int64_t count, int64_t elapsedMs, const std::string& decimal) {
  // One millisecond is added so an elapsed time of zero cannot divide by zero: 50 in 3999 ms gives
  // 1000 * 50 / 4000 = "12.50", with the given decimal separator.
  return FormatPicture(1000.0 * static_cast<double>(count) / static_cast<double>(elapsedMs + 1),
                       "0.00", decimal);
}

// The file name, padded with blanks or cut to exactly 8 characters.
std::string EightCharacters(const std::string& name) {
  return Utf8Text::Fit(name, 8, ' ');
}

}  // namespace

// One product test: its opening line and whether it is a header, the read check and its caption,
// the write check and its caption, the description left in lastDescription_, and whether the
// online-service check follows.
struct clsTests::Product {
  const char* opening;
  bool openingIsHeader;
  const char* readCommand;
  const char* readCaption;
  const char* writeCommand;
  const char* writeCaption;
  const char* lastDescription;
  bool onlineService;
};

clsTests::clsTests(Services services) : services_(std::move(services)) {
  // Without a tick function from the services, the steady millisecond clock is used; steadyTick_
  // remembers this for the download deadline.
  steadyTick_ = !services_.tick;
  if (steadyTick_) services_.tick = SteadyMilliseconds;
  AppObjects& app = services_.app;
  // reg_ reads this tool's own settings and display names; the registry checks themselves go
  // through the app's gRegistry.
  reg_ = std::make_unique<vlmRegistry>(services_.app.MachineRegistry());
  http_ = std::make_unique<vlmHTTP>("", services_.proxy);
  const ToolSettings settings(*app.gRegistry);
  // Every request of the tests belongs to a run, which must end in bounded time.
  runLimit_ = settings.RunRequestLimit();
  // maxBodyBytes_ bounds every answer; conditionKeep_ is the keep limit while an http check has a
  // condition to search for.
  maxBodyBytes_ = settings.HTTPMaxBodyBytes();
  conditionKeep_ = settings.RunConditionBodyBytes();
  http_->SetLimits(runLimit_, maxBodyBytes_);
  http_->SetClock(services_.httpClock);
  // Most checks only need to know that an answer came: they keep little of it.
  http_->SetKeepLimit(kAnswerKeep);
  // Asks the user for proxy credentials with a prompt titled in German and sets cancelDisplay to
  // true each time.
  http_->Events.ProxyLogIn = [](std::string& user, std::string& password, bool& cancelDisplay) {
    Ui::Get().PromptCredentials("Proxy-Authentifikation", user, password);
    cancelDisplay = true;
  };
  http_->Events.PackageArrived = [this](std::string_view chunk, bool& doNotAdd) {
    // Only the download speed test sets downloading_; every other request keeps its body as usual.
    if (!downloading_) return;
    // One character of the text per byte that arrived.
    downloadBytes_ += static_cast<int32_t>(Utf8Text::Length(chunk));
    // The body of the speed test is never read: it need not be kept.
    doNotAdd = true;
    // When the deadline does not say that time is surely left, the tick decides: more than
    // speedTimeMs_ since downloadStart_ cancels the request.
    if (downloadDeadline_.SurelyAhead()) return;
    if (services_.tick() - downloadStart_ > speedTimeMs_) http_->Cancel();
  };
  // A registry object of its own carries the enumeration events, so reads through reg_ stay apart
  // from them.
  enumerationRegistry_ = std::make_unique<vlmRegistry>(services_.app.MachineRegistry());
  // Index 0 is an empty placeholder; names start at index 1, where WriteDisplayNames sorts and
  // prints them.
  enumerationRegistry_->Events.EnumerationKeyStart = [this] { displayNames_.assign(1, ""); };
  enumerationRegistry_->Events.EnumerationKey = [this](int32_t mainKey, const std::string& keyPath,
                                                       const std::string& keyName,
                                                       const std::string&, bool&, int32_t id) {
    // Only the enumeration with id 1, the one TestInstalledComponents starts, collects names.
    if (id == 1) CollectDisplayName(mainKey, keyPath, keyName);
  };
  enumerationRegistry_->Events.EnumerationKeyEnd = [this](bool) { WriteDisplayNames(); };
  // Runs last because the settings are read through reg_.
  ReadSpeedSettings();
}

clsTests::~clsTests() = default;

// ---- single tests ----

bool clsTests::Assume(const std::string& iCommand, bool iReportIt, const std::string& iCaption) {
  // A copy, because the other overload may fill an empty caption.
  std::string caption = iCaption;
  return Assume(iCommand, iReportIt, caption);
}

bool clsTests::Assume(const std::string& iCommand, bool iReportIt, std::string& iCaption) {
  Guard guard(kComponent, "Assume", this);
  // If RunCommand does not return, the check counts as failed.
  bool result = false;
  guard.Do([&] {
    commandLine_.INIT(iCommand);
    result = RunCommand();
  });
  if (iReportIt) {
    // The check just run has set lastDescription_, so it captions the line and is handed back
    // through iCaption.
    if (iCaption.empty()) iCaption = lastDescription_;
    Out().Status(iCaption, "", result);
  }
  return result;
}

bool clsTests::RunCommand() {
  // The word is folded, so commands match in any case; an unknown word fails.
  const std::string word = FoldCase(commandLine_.Parameter(0));
  if (word == "ping") return PING(commandLine_.Parameter(1));
  if (word == "http") {
    const std::string condition = commandLine_.Parameter(2);
    // A condition means the body is searched, so more of it is kept; the small keep limit comes
    // back after the request.
    if (!condition.empty()) http_->SetKeepLimit(conditionKeep_);
    const std::string body = HTTP(commandLine_.Parameter(1));
    http_->SetKeepLimit(kAnswerKeep);
    // With no condition, any non-empty body passes.
    return !body.empty() && ContainsText(body, condition);
  }
  if (word == "onlineservice") return OnlineServiceAccessible();
  if (word == "sortiva") return Sortiva(true);
  if (word == "regread") {
    return RegRead(commandLine_.Parameter(1), commandLine_.Parameter(2),
                   MainKeyFromName(commandLine_.Parameter(3)));
  }
  if (word == "regwrite") {
    return RegWrite(commandLine_.Parameter(1), commandLine_.Parameter(2),
                    ToBoolean(commandLine_.Parameter(3)),
                    MainKeyFromName(commandLine_.Parameter(4)));
  }
  if (word == "regwriteaccess") return RegWriteAccess(commandLine_.Parameter(1));
  return false;
}

bool clsTests::RegRead(const std::string& iPath, const std::string& iValue, int32_t iMainKey) {
  // The result is the Success flag the read sets; the value read is discarded.
  lastDescription_ = "Registry Read " + iPath + "\\" + iValue;
  bool read = false;
  vlmRegistry::Args args;
  args.KeyPath = iPath;
  args.MainKey = iMainKey;
  args.Success = &read;
  services_.app.gRegistry->Value(iValue, "", args);
  return read;
}

bool clsTests::RegWrite(const std::string& iPath, const std::string& iValue, bool iDeleteAfterWrite,
                        int32_t iMainKey) {
  Guard guard(kComponent, "RegWrite", this);
  bool written = false;
  guard.Do([&] {
    vlmRegistry& registry = *services_.app.gRegistry;
    // Writes the text "test" as a string value; written reports whether that worked.
    int32_t type = regType::Sz;
    vlmRegistry::Args args;
    args.KeyPath = iPath;
    args.MainKey = iMainKey;
    args.Success = &written;
    args.ValueType = &type;
    registry.Value(iValue, "", args, "test");
    if (!iDeleteAfterWrite) return;
    // -1 stands for the registry's base key, which RegBaseMain resolves for the deletion; the
    // deletion does not change the result.
    const int32_t root = iMainKey == -1 ? registry.RegBaseMain() : iMainKey;
    services_.app.MachineRegistry().DeleteValue(root, iPath, iValue);
  });
  return written;
}

bool clsTests::RegWriteAccess(const std::string& iRegPath) {
  // Always checked under the local machine key.
  return services_.security.CheckRegistryAccess(iRegPath, kWriteDac, "", false,
                                                hkey::LocalMachine) == kWriteDac;
}

std::string clsTests::Get(const std::string& address, const std::string& verb) {
  const std::string body = http_->HTTPGET(address, "", "", verb);
  // The host is remembered folded, so the speed tests skip it for the rest of the run.
  if (http_->LastConnectTimedOut()) timedOut_.insert(FoldCase(HostOf(address)));
  // At most the first 20 characters of the address and 200 of the body; substr keeps shorter
  // strings whole.
  lastDescription_ = "HTTP " + verb + " " + address.substr(0, 20) + " : " + body.substr(0, 200);
  return body;
}

std::string clsTests::HTTP(const std::string& iRequest) {
  // An empty request falls back to the command's first parameter.
  return Get(iRequest.empty() ? commandLine_.Parameter(1) : iRequest, "GET");
}

std::string clsTests::HTTPWithVerb(const std::string& iRequest, const std::string& iVerb) {
  return Get(iRequest, iVerb);
}

bool clsTests::PING(const std::string& iHost) {
  const std::string host = iHost.empty() ? commandLine_.Parameter(1) : iHost;
  vlmPing ping(services_.icmp);
  std::string response;
  // Only whether a reply came is used; the response text is dropped.
  const bool replied = ping.PING(host, 50, 30, response);
  lastDescription_ = "ping to host " + host;
  return replied;
}

bool clsTests::OnlineServiceAccessible() {
  const std::string address =
      ToolSettings(*services_.app.gRegistry).ServiceServer() + "/kr32/post.asp";
  // The bare address must answer with its no-request error and the online test must hold the ok
  // condition; both requests always run and neither writes a line.
  const bool plain = Assume("http \"" + address + "\" \"ERROR : No Request\"", false, "");
  const bool online = Assume(
      "http \"" + address + "?onlinetest=onlinetest\" \"<condition>ok</condition>\"", false, "");
  lastDescription_ = "OnlineService Access-Test";
  return plain && online;
}

// ---- product tests ----

bool clsTests::ProductTest(const Product& product, bool iWrite) {
  Guard guard(kComponent, product.lastDescription, this);
  // Each step is ANDed after its check, so every check runs even after an earlier one failed.
  bool result = true;
  if (iWrite && product.openingIsHeader) Out().Header(product.opening);
  if (iWrite && !product.openingIsHeader) Out().Comment(product.opening);
  // Without iWrite only this read check runs, and it writes no line.
  guard.Do([&] { result = Assume(product.readCommand, iWrite, product.readCaption) && result; });
  if (iWrite) {
    guard.Do(
        [&] { result = Assume(product.writeCommand, iWrite, product.writeCaption) && result; });
  }
  if (iWrite && product.onlineService) {
    guard.Do(
        [&] { result = Assume("onlineservice", iWrite, "Online Service Accessible") && result; });
  }
  // Set last, so it replaces the descriptions the checks themselves left.
  lastDescription_ = product.lastDescription;
  return result;
}

bool clsTests::Karomat(bool iWrite) {
  static const Product product{"Karomat TESTS",
                               false,
                               R"(RegRead "SOFTWARE\QDXPro" "QDX-PATH")",
                               "Reading Karomat Key",
                               R"(RegWrite "SOFTWARE\QDXPro" "TestKey" "0")",
                               "Writing Karomat Key",
                               "Karomat Test",
                               false};
  return ProductTest(product, iWrite);
}

bool clsTests::Sortiva(bool iWrite) {
  // This product's opening is a header, and a write run adds the online-service check.
  static const Product product{"Sortiva Additional TESTS",
                               true,
                               R"(RegRead "SOFTWARE\Velmora\Sortiva" "QDX-PATH")",
                               "Reading Sortiva Key",
                               R"(RegWrite "SOFTWARE\Velmora\Sortiva" "TestKey" "0")",
                               "Writing Sortiva Key",
                               "Sortiva Test",
                               true};
  return ProductTest(product, iWrite);
}

bool clsTests::Fluvero(bool iWrite) {
  static const Product product{"Fluvero TESTS",
                               false,
                               R"(RegRead "SOFTWARE\Velmora Fluvero" "RootDirec")",
                               "Reading Fluvero Key",
                               R"(RegWrite "SOFTWARE\Velmora Fluvero" "TestKey" "0")",
                               "Writing Fluvero Key",
                               "Fluvero Test",
                               false};
  return ProductTest(product, iWrite);
}

bool clsTests::TAV(bool iWrite) {
  static const Product product{
      "TAV Additional TESTS",
      true,
      R"(RegRead "SOFTWARE\Velmora\TAV" "SetupFinished" "HKEY_CURRENT_USER")",
      "Reading TAV Key",
      R"(RegWrite "SOFTWARE\Velmora\TAV" "TestKey" "0" "HKEY_CURRENT_USER")",
      "Writing TAV Key",
      "TAV Test",
      false};
  return ProductTest(product, iWrite);
}

bool clsTests::Layoria(bool iWrite) {
  static const Product product{
      "Layoria Additional TESTS",
      true,
      R"(RegRead "SOFTWARE\Velmora\Layoria" "ServerSideFileSystem" "HKEY_CURRENT_USER")",
      "Reading Layoria Key",
      R"(RegWrite "SOFTWARE\Velmora\Layoria" "TestKey" "0" hkcu)",
      "Writing Layoria Key",
      "Layoria Test",
      false};
  return ProductTest(product, iWrite);
}

// ---- online and connection tests ----

void clsTests::ReadSpeedSettings() {
  Guard guard(kComponent, "Class_Initialize", this);
  vlmRegistry::Args args;
  args.WriteBack = 12;
  // Zero gives the default; so does a value beyond a 32-bit number, which is logged.
  const auto setting = [&](const std::string& name, int32_t fallback) {
    double value = 0;
    // Rounded to the nearest whole number, 2500.6 to 2501; if the read does not complete, value
    // stays 0 and the default is used.
    guard.Do([&] { value = std::round(reg_->ValueDouble(name, fallback, args)); });
    if (value >= std::numeric_limits<int32_t>::min() &&
        value <= std::numeric_limits<int32_t>::max()) {
      // Negative values in range are kept as they are.
      return value == 0 ? fallback : static_cast<int32_t>(value);
    }
    // The overflow is thrown inside guard.Do so the Guard records it; the default follows.
    guard.Do([&] {
      throw VbError(
          kOverflow,
          "Overflow: " + name + " is out of range, " + std::to_string(fallback) + " is used",
          kComponent);
    });
    return fallback;
  };
  // Defaults: 5000 ms of measuring and at most 100 requests.
  speedTimeMs_ = setting("CheckConnectionSpeedTimeMS", 5000);
  speedCount_ = setting("CheckConnectionSpeedCount", 100);
}

std::string clsTests::Site(char letter) const {
  return ToolSettings(*services_.app.gRegistry).Site(letter);
}

void clsTests::AdditionalOnlineTests(bool iDoNotCheckAll) {
  Guard guard(kComponent, "AdditionalOnlineTests", this);
  // Nothing is written without a report.
  if (!report_) return;
  Out().Header("Additional Online TESTS");
  // Sites A, B and C are checked for reachability, each reported under its host name; with
  // iDoNotCheckAll that is all.
  for (const char letter : {'A', 'B', 'C'}) {
    guard.Do([&] {
      const std::string site = Site(letter);
      Assume("HTTP " + commandLine_.CharForParameter() + "\"" + site + "\"", true,
             HostOf(site) + " reachable");
    });
  }
  if (iDoNotCheckAll) return;
  // Then HEAD speed on sites A, D and E, and the download speed test.
  for (const char letter : {'A', 'D', 'E'}) {
    guard.Do([&] { CheckConnectionSpeedByHead(Site(letter)); });
  }
  guard.Do([&] { CheckConnectionSpeedByDownloadConditioned(); });
}

// A speed test's requests end with its budget, two seconds of grace included, or earlier with
// the run's own limit; the limit is the run's again afterwards.
clsTests::SpeedLimit::SpeedLimit(clsTests& tests) : tests_(tests) {
  // The budget is rounded up to whole seconds: 5000 ms gives (5000 + 2000 + 999) / 1000 = 7 s; a
  // negative setting such as -5000 gives -2 and is raised to 1.
  const int64_t seconds = (static_cast<int64_t>(tests.speedTimeMs_) + 2000 + 999) / 1000;
  const auto budget = std::chrono::seconds(std::max<int64_t>(seconds, 1));
  // The run's limit still caps it, so a speed test never lengthens a request.
  tests.http_->SetLimits(std::min(budget, tests.runLimit_), tests.maxBodyBytes_);
}

clsTests::SpeedLimit::~SpeedLimit() {
  tests_.http_->SetLimits(tests_.runLimit_, tests_.maxBodyBytes_);
}

// A host that could not be reached in time once in this run is not waited for again: its line
// tells that nothing was measured.
bool clsTests::TimedOutBefore(const std::string& address) const {
  return timedOut_.contains(FoldCase(HostOf(address)));
}

void clsTests::CheckConnectionSpeedByHead(const std::string& iRequest) {
  Guard guard(kComponent, "CheckConnectionSpeedByHead", this);
  // Holds the shortened limit until the method returns.
  const SpeedLimit limit(*this);
  // The warm-up request is neither timed nor counted.
  if (!TimedOutBefore(iRequest)) guard.Do([&] { HTTPWithVerb(iRequest, "HEAD"); });
  const int64_t start = services_.tick();
  int64_t attempts = 0;
  int64_t count = 0;
  // The warm-up may be the request that timed out. The line counts the answered requests only:
  // an offline run must not read as thousands of results per second; the attempts bound it.
  while (!TimedOutBefore(iRequest) && services_.tick() - start < speedTimeMs_ &&
         attempts < speedCount_ && !guard.Left()) {
    guard.Do([&] { HTTPWithVerb(iRequest, "HEAD"); });
    ++attempts;
    // Code 0 means no answer came, so that attempt is not counted.
    if (http_->LastResponseCode() != 0) ++count;
  }
  const int64_t elapsed = services_.tick() - start;
  const std::string& decimal = services_.app.DecimalSeparator();
  // For example, 80 answers in 3999 ms reads "about 20.00 results per second"; the status is false
  // in every case.
  Out().Status("Connection Speed By Head : " + iRequest + " : " + std::to_string(count) +
                   " times in " + std::to_string(elapsed) + " ms (about " +
                   Rate(count, elapsed, decimal) + " results per second)",
               "", false);
}

void clsTests::CheckConnectionSpeedByDownloadConditioned() {
  Guard guard(kComponent, "CheckConnectionSpeedByDownloadConditioned", this);
  guard.Do([&] {
    std::string errorText;
    int32_t accessType = 0;
    // Says whether a proxy is used and fills errorText and accessType.
    const bool proxy = http_->ProxyServerIsUsed(errorText, accessType);
    vlmRegistry::Args args;
    args.WriteBack = 0;
    // With a proxy, the download runs only when the setting forces it.
    if (proxy && !reg_->ValueBoolean("CheckConnectionSpeedByDownloadForce", false, args)) {
      Out().Status(
          "CheckConnectionSpeedByDownload not executed because of Proxy use. Access Type "
          "Returned = " +
              std::to_string(accessType),
          "", false);
    } else if (!errorText.empty()) {
      // An error from the proxy query skips the test as well.
      Out().Status("CheckConnectionSpeedByDownload not executed: " + errorText, "", false);
    } else {
      CheckConnectionSpeedByDownload();
    }
  });
}

void clsTests::CheckConnectionSpeedByDownload() {
  Guard guard(kComponent, "CheckConnectionSpeedByDownload", this);
  const SpeedLimit limit(*this);
  // Download events are turned on for this request only and restored afterwards.
  const bool events = http_->DownloadEvents();
  http_->SetDownloadEvents(true);
  downloadBytes_ = 0;
  downloadStart_ = services_.tick();
  downloadDeadline_ =
      steadyTick_ ? SteadyDeadline(downloadStart_ + speedTimeMs_) : SteadyDeadline();
  // Gates the PackageArrived handler; cleared right after the request so later requests keep their
  // bodies.
  downloading_ = true;
  guard.Do([&] {
    std::string site = Site('A');
    // Adds the slash only when missing, so the file name joins the site once.
    if (!site.ends_with("/")) site += "/";
    if (!TimedOutBefore(site)) http_->HTTPGET(site + "DownloadSpeedTest.txt");
  });
  downloading_ = false;
  // Measured until the request returns, which may be through the cancel in PackageArrived.
  const int64_t elapsed = services_.tick() - downloadStart_;
  http_->SetDownloadEvents(events);
  Out().Status("Connection Speed By DL : " + std::to_string(downloadBytes_) + " Bytes in " +
                   std::to_string(elapsed) + " ms (about " +
                   Rate(downloadBytes_, elapsed, services_.app.DecimalSeparator()) +
                   " bytes per second)",
               "", false);
}

void clsTests::InternetStatus() {
  if (!report_) return;
  Out().Header("INTERNET Status");
  // Only an online state is written as a passing status.
  if (GetOffline()) {
    Out().Status("Internet connection status: OFFLINE", "", false);
  } else {
    Out().Status("Internet connection status: ONLINE", "", true);
  }
}

bool clsTests::GetOffline() {
  return !ConnectedState::Of(services_.network);
}

// ---- installation tests ----

bool clsTests::CheckNTPermissions() {
  static const std::pair<const char*, const char*> checks[] = {
      {R"(regwriteaccess SOFTWARE\Velmora)", "NT Security Write Velmora"},
      {R"(regwriteaccess SOFTWARE\Classes)", "NT Security Write Classes"},
      {R"(regwriteaccess SOFTWARE\Classes\CLSID)", "NT Security Write CLSID"},
      {R"(regwriteaccess SOFTWARE\Classes\TypeLib)", "NT Security Write TypeLib"},
  };
  bool all = true;
  // The check comes first in each AND, so all four run and are written.
  for (const auto& [command, caption] : checks) all = Assume(command, true, caption) && all;
  return all;
}

bool clsTests::TestPrinterInfo() {
  Guard guard(kComponent, "TestPrinterInfo", this);
  Out().Header("PRINTER Information");
  std::optional<PrinterList> list;
  guard.Do([&] {
    // A list left empty means no printer lines, only the header.
    modPrinterEnum::EnumAllPrinters(list, services_.spooler,
                                    modMain::IsWinNT(services_.app.MachineRegistry()));
  });
  if (!list) return false;
  // Printers are numbered from 1; each gives its name line, then its items from the second on,
  // indented.
  for (int32_t i = 1; i <= list->Count(); ++i) {
    guard.Do([&] {
      const PrinterEntry& entry = list->At(i);
      Out().Comment(modPrinterEnum::NameLine(entry.ByKey("Name")));
      for (int32_t item = 2; item <= entry.Count(); ++item) {
        Out().Comment("  - " + entry.At(item));
      }
    });
  }
  // False in every case, whether printers were listed or not.
  return false;
}

void clsTests::TestDependencyVersions(bool) {
  Guard guard(kComponent, "TestDependencyVersions", this);
  const std::string system = services_.systemDirectory;
  Out().Header("System-File-Information");
  // Checked in this order; a file that does not exist gives no line.
  static const char* const before[] = {
      "\\ADVAPI32.DLL", "\\COMCTL32.DLL", "\\COMDLG32.DLL", "\\GDI32.DLL",    "\\MFC40.DLL",
      "\\MFC42.DLL",    "\\MSCOMCTL.OCX", "\\MSVBVM60.DLL", "\\MSVCRT.DLL",   "\\MSVCRT40.DLL",
      "\\NTDLL.DLL",    "\\OLE32.DLL",    "\\OLEAUT32.DLL", "\\OLEPRO32.DLL", "\\RichEd20.DLL",
      "\\RichEd32.DLL", "\\RICHTX32.OCX"};
  for (const char* name : before) guard.Do([&] { AddFileVersionIfExist(system + name); });
  guard.Do([&] {
    vlmFileEnumerator search(services_.app.Paths());
    // Only the first file matching RPCRT*.DLL in the system folder; empty when none matches.
    const std::string found =
        search.StartSearchEx(system, "RPCRT*.DLL", 0, {.firstMatchOnly = true});
    if (!found.empty()) AddFileVersionIfExist(found);
  });
  for (const char* name : {"\\RPCRT4.DLL", "\\SHLWAPI.DLL", "\\USER32.DLL", "\\VSFLEX7L.OCX"}) {
    guard.Do([&] { AddFileVersionIfExist(system + name); });
  }
  guard.Do([&] { AddFileVersionIfExist(system + "\\VTCP.386", "0004.0000.0951"); });
  const AppObjects& app = services_.app;
  // The control sections are written only when the app reports one of these two products.
  if (!app.SortivaPresent && !app.LayoriaPresent) return;
  struct Control {
    const char* header;
    const char* progId;
    std::vector<const char*> companions;
  };
  static const Control controls[] = {
      {"TXTextControl-File-Information", "TX.TextControl.110", {"TXHelper.dll"}},
      {"LEAD-File-Information",
       "LEAD.LeadCtrl.100",
       {"LeadCore.dll", "LeadDisplay.dll", "LeadFile.dll", "LeadImage.dll", "LeadBitmap.dll"}},
  };
  for (const Control& control : controls) {
    guard.Do([&] {
      Out().Header(control.header);
      // The "used" line is written even for an empty path; the companion files are looked for in
      // the same folder.
      const std::string file =
          modMain::FileByProgID(services_.app.MachineRegistry(), control.progId);
      Out().Status("used : " + file, "", false);
      AddFileVersionIfExist(file);
      for (const char* companion : control.companions) {
        AddFileVersionIfExist(modMain::OnlyPath(file) + "\\" + companion);
      }
    });
  }
}

void clsTests::AddFileVersionIfExist(const std::string& iPathName, const std::string&, bool) {
  Guard guard(kComponent, "AddFileVersionIfExist", this);
  guard.Do([&] {
    const AppObjects& app = services_.app;
    // A missing file gives no line.
    if (!app.gFileUtility->FileExist(iPathName)) return;
    // A line of the file name in exactly 8 characters, then its version and language.
    Out().Comment(EightCharacters(vlmFileUtility::FileName(iPathName)) + " : " +
                  modMain::FileVersion(app.Paths(), iPathName, 1) + " " +
                  modMain::FileLanguage(app.Paths(), iPathName) + " ");
  });
}

bool clsTests::TestInstalledComponents() {
  Guard guard(kComponent, "TestInstalledComponents", this);
  Out().Header("Installed components");
  guard.Do([&] {
    std::string keyPath = kUninstallKey;
    int32_t mainKey = hkey::LocalMachine;
    // Enumerates with id 1, so the events collect names and write them when the enumeration ends.
    enumerationRegistry_->EnumerateKeys(keyPath, mainKey, "", 1);
  });
  // False in every case.
  return false;
}

void clsTests::CollectDisplayName(int32_t mainKey, const std::string& keyPath,
                                  const std::string& keyName) {
  vlmRegistry::Args args;
  args.KeyPath = keyPath + "\\" + keyName;
  args.MainKey = mainKey;
  const std::string name = reg_->Value("DisplayName", "", args);
  // Subkeys without a DisplayName add nothing.
  if (!name.empty()) displayNames_.push_back(name);
}

void clsTests::WriteDisplayNames() {
  // Only the placeholder means no names: nothing is written.
  if (displayNames_.size() < 2) return;
  // Sorts indices 1 to the last, leaving the placeholder out: four entries sort names 1 to 3.
  modQuickSort::QuickSortStringBounds(
      displayNames_, 1, static_cast<int32_t>(displayNames_.size()) - 1, TextCompareMode);
  // Each name is a status line with false.
  for (size_t i = 1; i < displayNames_.size(); ++i) Out().Status(displayNames_[i], "", false);
}

}  // namespace velmora
