#pragma once

#include <string>
#include <vector>

#include "platform/host/HostAccounts.h"
#include "platform/host/HostSettingsFiles.h"

namespace velmora {

// The counterparts of the platform's account calls: join information, the user's groups and
// the domain controller. The host counts as joined to a domain when a Kerberos realm is
// configured and Samba acts as a domain member (security = ads or domain), or when SSSD
// serves a domain; otherwise it is in the workgroup of smb.conf ("WORKGROUP" by default).
class Accounts {
 public:
  // Join status as NetGetJoinInformation numbers it.
  static constexpr int kWorkgroup = 2;
  static constexpr int kDomain = 3;

  Accounts(const HostAccounts& host, const HostSettingsFiles& settings)
      : host_(host), settings_(settings) {}

  int JoinStatus() const;
  // The workgroup or the domain's name.
  std::string JoinName() const;
  // NetUserGetLocalGroups: the user's groups from the group database.
  std::vector<std::string> LocalGroups(const std::string& user) const;
  // NetUserGetGroups: the same groups, but only on a domain member; none in a workgroup.
  std::vector<std::string> DomainGroups(const std::string& user) const;
  // NetGetDCName: "\\" and the realm's first KDC host on a domain member, else "".
  std::string DomainControllerName() const;

 private:
  // The first value of a setting in a section of one of the settings files.
  std::string Setting(HostSettingsFiles::Which file, const std::string& section,
                      const std::string& name) const;
  std::string SambaSetting(const std::string& name) const;
  std::string KerberosRealm() const;
  std::string SssdDomain() const;

  const HostAccounts& host_;
  const HostSettingsFiles& settings_;
};

}  // namespace velmora
