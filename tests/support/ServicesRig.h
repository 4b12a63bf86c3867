#pragma once

#include <functional>
#include <memory>
#include <string>

#include "fixtures/TestMachine.h"
#include "info/clsInformation.h"
#include "platform/app/AppObjects.h"
#include "platform/host/Accounts.h"
#include "platform/host/Shares.h"
#include "platform/security/vlmSecurityCheck.h"
#include "report/ReportSubmission.h"
#include "report/clsTests.h"
#include "support/FixedFacts.h"
#include "support/RealHost.h"

namespace velmora::testing {

// The services of the tool's tests, topics and report posts on a test machine, built in one
// place: the machine's shared objects (installed while the rig lives), fixed host facts, the
// real host's ICMP, network, adapters and accounts, and no print scheduler. A test puts its
// own parts in before it asks for the services.
class ServicesRig {
 public:
  explicit ServicesRig(TestMachine& machine, std::string decimalSeparator = ".")
      : machine_(machine),
        app_({machine.Registry(), machine.Paths(), "C:\\Programme\\VelmoraST", "C:\\Temp",
              std::move(decimalSeparator)}),
        spooler_(RealHost::Spooler(machine.Folder() + "/no-scheduler.sock")) {
    icmp = realIcmp_.get();
    network = network_.get();
    adapters = adapters_.get();
    spooler = spooler_.get();
    AppObjects::Install(&app_);
  }
  // The shared objects installed before are again.
  ~ServicesRig() { AppObjects::Install(previous_); }
  ServicesRig(const ServicesRig&) = delete;
  ServicesRig& operator=(const ServicesRig&) = delete;

  AppObjects& App() { return app_; }
  const Shares& LocalShares() const { return shares_; }

  clsTests::Services Tests() {
    return {.app = app_,
            .security = security_,
            .icmp = *icmp,
            .network = *network,
            .spooler = *spooler,
            .proxy = proxy,
            .systemDirectory = "C:\\windows\\system32"};
  }
  clsInformation::Services Information() {
    return {.app = app_,
            .facts = *facts,
            .icmp = *icmp,
            .adapters = *adapters,
            .shares = shares_,
            .accounts = accounts_,
            .programVersion = programVersion,
            .now = now,
            .variable = variable,
            .version = version,
            .topics = topics,
            .tick = tick};
  }
  ReportSubmission::Services Submission() { return {.facts = *facts, .app = app_, .proxy = proxy}; }

  // The parts; each may be replaced before the services are asked for.
  FixedFacts fixedFacts;
  const SystemFacts* facts = &fixedFacts;
  HostIcmp* icmp = nullptr;
  const HostNetwork* network = nullptr;
  const HostAdapters* adapters = nullptr;
  const PrintSpooler* spooler = nullptr;
  vlmHTTP::ProxySource proxy;
  std::string programVersion = "2.1.47";
  std::function<DateTime()> now;
  std::function<std::string(const char*)> variable;
  std::function<WindowsVersion()> version;
  const InformationTopics* topics = nullptr;
  std::function<int64_t()> tick;

 private:
  TestMachine& machine_;
  AppObjects* previous_ = AppObjects::Current();
  AppObjects app_;
  std::unique_ptr<HostIcmp> realIcmp_ = RealHost::Icmp();
  std::unique_ptr<HostNetwork> network_ = RealHost::Network();
  std::unique_ptr<HostAdapters> adapters_ = RealHost::Adapters();
  std::unique_ptr<PrintSpooler> spooler_;
  std::unique_ptr<HostAccounts> hostAccounts_ = RealHost::Accounts();
  Shares shares_{machine_.Paths(), machine_.Samba(), machine_.Settings()};
  Accounts accounts_{*hostAccounts_, machine_.Settings()};
  vlmSecurityCheck security_{machine_.Registry(), machine_.Paths(), machine_.Store(),
                             machine_.Files(), machine_.Root()};
};

}  // namespace velmora::testing
