/*
 * Builds the report's account section. UserGroups asks VerifyWorkgroupMode which mode applies,
 * gets the membership text from UserMembership, writes that mode's header, and then writes the
 * text line by line. VerifyWorkgroupMode trusts the join status only when the computer named by
 * COMPUTERNAME is this machine. Nothing is written to the report while no report has been set.
 */
#include "info/vlmUserAccountInfo.h"

#include "base/GetWordX.h"
#include "base/Guard.h"
#include "base/TextCompare.h"
#include "info/colGrpMembInfo.h"
#include "platform/app/AppObjects.h"
#include "platform/machine/vlmSysInfo.h"

namespace velmora {

vlmUserAccountInfo::vlmUserAccountInfo(const clsInformation::Services& services)
    : services_(services), information_(std::make_unique<clsInformation>(services)) {}

vlmUserAccountInfo::~vlmUserAccountInfo() = default;

void vlmUserAccountInfo::UserGroups() {
  Guard guard("vlmUserAccountInfo", "UserGroups", this);
  std::string text;
  guard.Do([&] {
    const bool workGroup = VerifyWorkgroupMode();
    text = UserMembership(services_, workGroup);
    if (report_) {
      report_->AddItem(workGroup ? "WORKGROUP Account INFORMATION" : "DOMAIN Account INFORMATION",
                       "", true, false, true);
    }
  });
  // Each pass takes the text up to the next CRLF as one report line and keeps the rest. The loop
  // ends only when no rest is left.
  while (!text.empty()) {
    std::string rest;
    const std::string line = GetWordX(text, "\r\n", rest);
    text = rest;
    if (report_) report_->AddItem(line, "", true, true, false);
  }
}

bool vlmUserAccountInfo::VerifyWorkgroupMode() {
  const vlmSysInfo info(services_.facts, services_.app.MachineRegistry(), services_.app.Paths());
  std::string computer = services_.variable ? services_.variable("COMPUTERNAME") : "";
  if (computer.empty()) computer = info.ComputerName();
  // The join information is known of this computer only; another server cannot be asked.
  const bool thisComputer = CompareText(QualifyServer(computer), QualifyServer(info.ComputerName()),
                                        TextCompareMode) == 0;
  return thisComputer && services_.accounts.JoinStatus() == Accounts::kWorkgroup;
}

std::string vlmUserAccountInfo::QualifyServer(const std::string& name) {
  // A name that already starts with two backslashes is kept, "\a" gets one more, and "a" gets two.
  // An empty name becomes "\\".
  if (name.rfind("\\\\", 0) == 0) return name;
  if (name.rfind("\\", 0) == 0) return "\\" + name;
  return "\\\\" + name;
}

std::string UserMembership(const clsInformation::Services& services, bool iWorkGroup) {
  Guard guard("modAccounts", "UserMembership");
  std::string text;
  guard.Do([&] {
    const std::string user = modMain::CurrentUser(services.facts);
    colGrpMembInfo groups(services.accounts);
    // The server and domain arguments are ignored by GetPrimaryDCName; the answer is always the
    // accounts' controller name.
    groups.INIT(user, GetPrimaryDCName(services.accounts, "", ""), iWorkGroup);
    // A user without groups leaves the text empty, so UserGroups writes only the header.
    if (groups.Count() == 0) return;
    text = user + " ist Mitglied von :\r\n";
    for (const cGrpMemberInfo& group : groups) text += " - " + group.Name() + "\r\n";
    text += iWorkGroup ? " LOCAL COMPUTER : " + modMain::LocalMachineName(services.facts)
                       : " PDC : " + GetPrimaryDCName(services.accounts, "", "");
  });
  return text;
}

std::string GetPrimaryDCName(const Accounts& accounts, const std::string&, const std::string&) {
  return accounts.DomainControllerName();
}

}  // namespace velmora
