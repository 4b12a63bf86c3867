#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/SteadyDeadline.h"
#include "base/vlmCommandLine.h"
#include "net/vlmHTTP.h"
#include "platform/app/AppObjects.h"
#include "platform/host/HostIcmp.h"
#include "platform/host/HostNetwork.h"
#include "platform/host/PrintSpooler.h"
#include "platform/registry/vlmRegistry.h"
#include "platform/security/vlmSecurityCheck.h"
#include "report/IReport.h"

namespace velmora {

// Pass/fail tests: single tests behind command words, the presence tests of the five products,
// the online and connection tests and the installation tests, each optionally as report lines.
class clsTests {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  // What the tests look at besides the application-wide objects.
  struct Services {
    AppObjects& app;  // the program's shared objects and the machine they work on
    vlmSecurityCheck& security;
    HostIcmp& icmp;
    const HostNetwork& network;
    const PrintSpooler& spooler;
    vlmHTTP::ProxySource proxy;
    std::string systemDirectory;  // the machine's system folder, a Windows path
    // Milliseconds on a steady clock; the host's by default.
    std::function<int64_t()> tick = {};
    // The clock of the requests' time limits; the host's by default.
    vlmHTTP::Clock httpClock = {};
  };

  explicit clsTests(Services services);
  ~clsTests();
  clsTests(const clsTests&) = delete;
  clsTests& operator=(const clsTests&) = delete;

  // Runs the test of a command string; with `iReportIt`, one verdict line captioned `iCaption`
  // (empty: LastDescription, which is then put into it).
  bool Assume(const std::string& iCommand, bool iReportIt, std::string& iCaption);
  bool Assume(const std::string& iCommand, bool iReportIt, const std::string& iCaption = "");

  bool RegRead(const std::string& iPath, const std::string& iValue, int32_t iMainKey);
  bool RegWrite(const std::string& iPath, const std::string& iValue, bool iDeleteAfterWrite,
                int32_t iMainKey);
  bool RegWriteAccess(const std::string& iRegPath);
  std::string HTTP(const std::string& iRequest);
  std::string HTTPWithVerb(const std::string& iRequest, const std::string& iVerb);
  bool PING(const std::string& iHost);
  bool OnlineServiceAccessible();

  bool Karomat(bool iWrite);
  bool Sortiva(bool iWrite);
  bool Fluvero(bool iWrite);
  bool TAV(bool iWrite);
  bool Layoria(bool iWrite);

  void AdditionalOnlineTests(bool iDoNotCheckAll);
  void InternetStatus();
  void CheckConnectionSpeedByHead(const std::string& iRequest);
  void CheckConnectionSpeedByDownloadConditioned();
  void CheckConnectionSpeedByDownload();
  bool GetOffline();

  bool CheckNTPermissions();
  bool TestPrinterInfo();
  void TestDependencyVersions(bool iIntensive);
  bool TestInstalledComponents();
  void AddFileVersionIfExist(const std::string& iPathName, const std::string& iExpected = "",
                             bool iFlag = false);

  vlmRegistry& Reg() { return *reg_; }
  // The client the tests' requests go through, with its settings as they stand.
  const vlmHTTP& Http() const { return *http_; }
  void SetReport(IReport* report) { report_ = report; }
  const std::string& LastDescription() const { return lastDescription_; }
  int32_t SpeedTimeBudgetMs() const { return speedTimeMs_; }
  int32_t SpeedRequestLimit() const { return speedCount_; }

 private:
  struct Product;
  bool ProductTest(const Product& product, bool iWrite);
  bool RunCommand();
  std::string Get(const std::string& address, const std::string& verb);
  // The report, or nowhere when there is none.
  IReport& Out() const { return report_ ? *report_ : IReport::Nowhere(); }
  void ReadSpeedSettings();
  std::string Site(char letter) const;
  void CollectDisplayName(int32_t mainKey, const std::string& keyPath, const std::string& keyName);
  void WriteDisplayNames();
  // True when the address's host timed out earlier in this run.
  bool TimedOutBefore(const std::string& address) const;

  // The speed tests' own limit on the requests, for the time they run.
  class SpeedLimit {
   public:
    explicit SpeedLimit(clsTests& tests);
    ~SpeedLimit();
    SpeedLimit(const SpeedLimit&) = delete;
    SpeedLimit& operator=(const SpeedLimit&) = delete;

   private:
    clsTests& tests_;
  };

  Services services_;
  vlmCommandLine commandLine_;
  std::unique_ptr<vlmRegistry> reg_;
  std::unique_ptr<vlmHTTP> http_;
  std::unique_ptr<vlmRegistry> enumerationRegistry_;
  IReport* report_ = nullptr;
  std::string lastDescription_;
  int32_t speedTimeMs_ = 5000;
  int32_t speedCount_ = 100;
  std::chrono::seconds runLimit_{15};
  uint64_t maxBodyBytes_ = 0;
  uint64_t conditionKeep_ = 0;
  // The hosts (folded) whose lookup or connection timed out in this run.
  std::set<std::string> timedOut_;
  int64_t downloadStart_ = 0;
  SteadyDeadline downloadDeadline_;  // on the steady clock only
  bool steadyTick_ = false;          // the tick is the host's steady clock
  int32_t downloadBytes_ = 0;
  bool downloading_ = false;
  std::vector<std::string> displayNames_;
};

}  // namespace velmora
