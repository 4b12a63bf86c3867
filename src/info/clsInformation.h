#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/DateTime.h"
#include "base/vlmCommandLine.h"
#include "info/InformationTopics.h"
#include "platform/app/AppObjects.h"
#include "platform/host/Accounts.h"
#include "platform/host/HostAdapters.h"
#include "platform/host/HostIcmp.h"
#include "platform/host/Shares.h"
#include "platform/host/SystemFacts.h"
#include "platform/machine/MachineSettings.h"
#include "platform/maker/GenStructure.h"
#include "platform/registry/vlmRegistry.h"
#include "report/IReport.h"

namespace velmora {

// Runs one information command: a topic word with its arguments, which either writes a group
// of report lines or gives one value (written as one comment line on request). The interpreter
// is in clsInformation.cpp, the topics in a file per group: clsInformationSystem.cpp (head and
// system), clsInformationRegistry.cpp, clsInformationNetwork.cpp (network, browser, accounts)
// and clsInformationDatabase.cpp (the article-management database login and its probes).
class clsInformation {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  // What the topics look at.
  struct Services {
    AppObjects& app;  // the program's shared objects and the machine they work on
    const SystemFacts& facts;
    HostIcmp& icmp;
    const HostAdapters& adapters;
    const Shares& shares;
    const Accounts& accounts;
    std::string programVersion = {};     // major.minor.revision of this program
    std::function<DateTime()> now = {};  // the local time; the host's unless a test gives its own
    // The program's environment variables ("" when unset).
    std::function<std::string(const char*)> variable = {};
    // The Windows version record; the machine's unless a test gives its own.
    std::function<WindowsVersion()> version = {};
    // The product topics; without them a product word is a word outside the table.
    const InformationTopics* topics = nullptr;
    // Milliseconds on a steady clock; the host's unless a test gives its own.
    std::function<int64_t()> tick = {};
  };

  explicit clsInformation(const Services& services);
  ~clsInformation();
  clsInformation(const clsInformation&) = delete;
  clsInformation& operator=(const clsInformation&) = delete;

  std::string Information(const std::string& iCommandLine, std::string& iCaption, bool iOutput,
                          bool iWrite);
  std::string Information(const std::string& iCommandLine, bool iOutput = true, bool iWrite = true);

  void SetReport(IReport* report) { report_ = report; }
  vlmRegistry& Reg() { return *reg_; }

  static std::string Combine(const std::string& pString1, const std::string& pString2);
  // The dotted IPv4 address in its plain form; nothing when the text is none (and a conversion
  // error thrown for a part that is no number).
  static std::optional<std::string> DottedAddress(const std::string& text);
  bool isValid(const std::string& text);
  static std::string MoreInfo(const std::string& text);

  // The article-management database login, rebuilt by every new instance.
  static const std::string& DatabaseUser();
  static const std::string& DatabasePassword();

  // Head and system topics.
  void Head();
  void SystemInformation();
  void OSDetect(std::string& name, std::string& version);
  std::string GetIP(const std::string& product);

  // Registry and file-version topics.
  std::string GetRegValue();
  void GetRegValueEnum(bool iWithValues);
  std::string FileVersion(std::string iFilePathName = "");

  // Network, browser and account topics.
  void TraceRoute();
  void TraceRT(std::string& iHost);
  void NICs();
  int32_t TestIEConfig();
  void GetLocalShares();
  int32_t TestUsersGroups();

  // Article-management helpers: whether a test file can be created, written, read back and
  // deleted (the last failure in `oError`), and the block of the master-information file.
  bool TestPathRights(const std::string& iFile, std::string& oError);
  void ReportMasterInfo(const std::string& iInfoFile, const GenStructure* iStruc);

  // Article-management database tests: whether a query of every record of the table opens
  // (and, `iExtended`, can be read to its end), with the failure's line; the functional test of
  // the databases; and the closing block of the database tests.
  bool RecordSetBuildable(const std::string& pDBPath, const std::string& pDBName,
                          const std::string& pTable, const std::string& pMDA,
                          const std::string& pUID, const std::string& pPWD, bool pLinked,
                          bool iExtended);
  bool TestDBsFunctional(const std::string& iDBPath);
  bool DBTestOutcome(bool passed, bool reinstall, int64_t elapsedMs, const std::string& iDBPath);
  int64_t Tick() const { return services_.tick(); }

  // Component topic: whether the data access objects are registered and can be created.
  bool ClassRegistered(const std::string& ComponentDescription, const std::string& ClassName,
                       const std::string& VersionInfo, const std::string& VersionInfo2);
  int32_t ADOFunction();

  const Services& HostServices() const { return services_; }

 private:
  static constexpr const char* kComponent = "clsInformation";

  // The report, or nowhere when there is none.
  IReport& Out() const { return report_ ? *report_ : IReport::Nowhere(); }
  bool Dispatch(const std::string& word, std::string& value, bool iWrite);
  std::string KaromatServer();
  void DataPathRoute(const std::string& path, const char* header);
  void MakeCredentials();

  Services services_;
  vlmCommandLine commandLine_;
  std::unique_ptr<vlmRegistry> reg_;
  IReport* report_ = nullptr;
  std::string defaultCaption_;
};

}  // namespace velmora
