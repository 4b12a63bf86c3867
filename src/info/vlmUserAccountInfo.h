#pragma once

#include <functional>
#include <memory>
#include <string>

#include "info/clsInformation.h"
#include "report/IReport.h"

namespace velmora {

// The logged-on user's groups for the report, in a workgroup or on a domain member.
class vlmUserAccountInfo {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  explicit vlmUserAccountInfo(const clsInformation::Services& services);
  ~vlmUserAccountInfo();

  void SetReport(IReport* report) { report_ = report; }
  // The header of the mode, then one comment line per line of the membership text.
  void UserGroups();
  // True when this computer is joined to a workgroup. The computer is the one the variable
  // COMPUTERNAME names, else (Linux sets none) the machine's own name.
  bool VerifyWorkgroupMode();
  // "\\name": the form a server name is passed in.
  static std::string QualifyServer(const std::string& name);

 private:
  const clsInformation::Services& services_;
  std::unique_ptr<clsInformation> information_;
  IReport* report_ = nullptr;
};

// The membership text: the user, " ist Mitglied von :", one line per group, and this computer
// (workgroup) or the domain's controller; "" when the user has no group.
std::string UserMembership(const clsInformation::Services& services, bool iWorkGroup);
// "\\" and the name of the domain's primary controller; "" when there is none.
std::string GetPrimaryDCName(const Accounts& accounts, const std::string& server,
                             const std::string& domain);

}  // namespace velmora
