#include "platform/host/Accounts.h"

#include "base/TextCompare.h"
#include "base/Trim.h"
#include "platform/host/IniFile.h"

namespace velmora {
Accounts::Accounts(const HostAccounts& host, ConfigFiles files)
    : host_(host), files_(std::move(files)) {}

std::string Accounts::SambaSetting(const std::string& name) const {
  return IniFile::FromFile(files_.samba).Value("global", name);
}

std::string Accounts::KerberosRealm() const {
  return IniFile::FromFile(files_.kerberos).Value("libdefaults", "default_realm");
}

std::string Accounts::SssdDomain() const {
  const std::string domains = IniFile::FromFile(files_.sssd).Value("sssd", "domains");
  return std::string(Trim(std::string_view(domains).substr(0, domains.find(','))));
}

int Accounts::JoinStatus() const {
  const std::string security = FoldCase(SambaSetting("security"));
  const bool member = !KerberosRealm().empty() && (security == "ads" || security == "domain");
  return member || !SssdDomain().empty() ? kDomain : kWorkgroup;
}

std::string Accounts::JoinName() const {
  if (JoinStatus() == kDomain) {
    const std::string realm = KerberosRealm();
    return realm.empty() ? SssdDomain() : realm;
  }
  const std::string workgroup = SambaSetting("workgroup");
  return workgroup.empty() ? "WORKGROUP" : workgroup;
}

std::vector<std::string> Accounts::LocalGroups(const std::string& user) const {
  return host_.GroupNames(user);
}

std::vector<std::string> Accounts::DomainGroups(const std::string& user) const {
  if (JoinStatus() != kDomain) return {};
  return LocalGroups(user);
}

std::string Accounts::DomainControllerName() const {
  if (JoinStatus() != kDomain) return {};
  std::string kdc = IniFile::FromFile(files_.kerberos).Value("realms", "kdc");
  if (kdc.empty()) return {};
  kdc = kdc.substr(0, kdc.find(':'));
  return "\\\\" + kdc;
}

}  // namespace velmora
