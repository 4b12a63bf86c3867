// The network, browser and account topics of the information interpreter.
#include "info/clsInformation.h"

#include <cstdio>

#include "base/Guard.h"
#include "base/SecretMask.h"
#include "base/TextCompare.h"
#include "base/Utf8Text.h"
#include "info/TextUpper.h"
#include "info/vlmUserAccountInfo.h"
#include "net/clsNICs.h"
#include "net/vlmPing.h"
#include "platform/machine/vlmSysInfo.h"
#include "platform/registry/modMainRegistry.h"

namespace velmora {
namespace {

// Pads the number to at least two digits with a leading zero: 7 gives "07", and 123 stays "123".
std::string TwoDigits(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", number);
  return text;
}

// "\\server\share\...": the server's name; empty for any other path.
std::string ServerOfNetworkPath(const std::string& path) {
  // A path needs two leading backslashes and at least one more character, so "C:\data" and "\x"
  // give empty.
  if (path.size() < 3 || path.rfind("\\\\", 0) != 0) return "";
  // The server name ends at the first backslash after the leading pair: "\\fs01\data\q" gives
  // "fs01". "\\fs01" alone, with no share, gives empty.
  const size_t end = path.find('\\', 2);
  if (end == std::string::npos) return "";
  return path.substr(2, end - 2);
}

}  // namespace

// Traces the route to the online server of each present product. It also traces the route to a
// product's data-path server when that path is a network share.
void clsInformation::TraceRoute() {
  Guard guard(kComponent, "TraceRoute", this);
  const AppObjects& app = services_.app;
  // Holds the address of whichever of SV and TAV ran last, even when that address is invalid. The
  // KR step skips its trace when its address matches it, so a server shared with that product is
  // traced once.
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
      // Whether case counts in this match depends on TextCompareMode.
      if (!isValid(address) || CompareText(address, last, TextCompareMode) == 0) return;
      Out().Header("ROUTE TO KR ONLINE SERVER - " + address);
      std::string host = address;
      TraceRT(host);
      vlmRegistry::Args args;
      args.KeyPath = "software\\qdxpro";
      DataPathRoute(reg_->Value("QDX-PATH", "", args), "ROUTE TO KR Data Path SERVER");
    });
  }
  // Fluvero gets no online-server trace, only a trace of its data path.
  if (app.FluveroPresent) {
    guard.Do([&] {
      vlmRegistry::Args args;
      args.KeyPath = "SOFTWARE\\Velmora Fluvero";
      std::string path = reg_->Value("QDX-PATH", "", args);
      // Falls back to the second key only when the first key gives an empty value.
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
  // A local or empty path writes nothing, not even the header.
  if (server.empty()) return;
  Out().Header(header);
  TraceRT(server);
}

void clsInformation::TraceRT(std::string& iHost) {
  // iHost is changed in place: an empty host becomes the first command-line parameter, and the
  // caller's string then holds that name.
  if (iHost.empty()) iHost = commandLine_.Parameter(1);
  vlmPing ping(services_.icmp, services_.app.DecimalSeparator());
  // Starts non-zero, so the status reads as failed unless TraceRoute sets result to 0.
  int32_t result = 1;
  const std::vector<std::string> lines = ping.TraceRoute(iHost, 5, result, -1);
  Out().Status("TraceRT host", iHost, result == 0);
  // Each returned line is listed under its 0-based index: "... 00", "... 01" and so on.
  for (size_t i = 0; i < lines.size(); ++i) {
    Out().Comment("... " + TwoDigits(static_cast<int>(i)), lines[i]);
  }
}

void clsInformation::NICs() {
  Guard guard(kComponent, "NICs", this);
  Out().Header("Network Adapter Information");
  clsNICs nics(services_.adapters);
  vlmStrings& strings = *services_.app.gStrings;
  // Item is 1-based, so the loop runs from 1 to Count() inclusive and labels the adapters "NIC#01"
  // upward.
  for (int32_t i = 1; i <= nics.Count(); ++i) {
    guard.Do([&] {
      clsNIC& nic = nics.Item(i);
      Out().Comment("NIC#" + TwoDigits(i),
                    nic.Description() + " [" +
                        strings.FormatBytes(nic.SpeedBitPerSec(), "Bit/s", 1000) + "]");
      // The second line shows the MTU, the administrative status and the interface type, separated
      // by " / ".
      Out().Comment("      ", std::to_string(nic.MTU()) + "  /  " + nic.StatusAdmin() + "  /  " +
                                  nic.IPInterfaceType());
    });
  }
}

// Writes the browser's proxy settings and a fixed set of zone security settings to the report. It
// always returns 0.
int32_t clsInformation::TestIEConfig() {
  Guard guard(kComponent, "TestIEConfig", this);
  static const char* kSettings = "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\Internet Settings";
  vlmRegistry registry(services_.app.MachineRegistry());
  Out().Header("INTERNET EXPLORER CONFIGURATION");
  // The per-user settings are read unless the machine policy value read below selects
  // LocalMachine.
  int32_t mainKey = hkey::CurrentUser;
  guard.Do([&] {
    vlmRegistry::Args args;
    args.KeyPath = kSettings;
    args.MainKey = hkey::LocalMachine;
    // Prefixing "0" makes a missing or empty value parse as 0 and a value of "1" parse as "01",
    // which is 1. Only that numeric 1 switches to LocalMachine.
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
  // Each setting's text from IESecSetting is followed by its description. Entries flagged comment
  // are written as comments, and the rest as a status line marked false.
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

// Lists the local shares of ShareType 0 with names and paths uppercased, sorted by path and
// aligned on the longest name.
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
    // Measured as Utf8Text::Length counts. Fit pads every name to one more than this, so the " =>
    // " column lines up.
    longest = std::max(longest, Utf8Text::Length(share.NetName));
  }
  // Passes over a range that shrinks by one, until a pass swaps nothing.
  for (size_t end = shares.size(); end > 1; --end) {
    bool swapped = false;
    for (size_t i = 0; i + 1 < end; ++i) {
      // The strict comparison swaps only out-of-order pairs, so shares with equal paths keep their
      // enumeration order. The comparison runs on the uppercased paths.
      if (shares[i].Path > shares[i + 1].Path) {
        std::swap(shares[i], shares[i + 1]);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
  for (const ShareInfo& share : shares) {
    // Shares of any other ShareType are sorted but not listed.
    if (share.ShareType != 0) continue;
    Out().Comment(Utf8Text::Fit(share.NetName, longest + 1, ' ') + " => " + share.Path);
  }
}

// Hands report_ to the account reader before UserGroups, so its output lands in the same report.
// It always returns 0.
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
