#include "platform/host/Accounts.h"

#include <grp.h>
#include <pwd.h>

#include "base/TextCompare.h"
#include "base/Trim.h"
#include "platform/host/IniFile.h"

namespace velmora {
Accounts::Accounts(ConfigFiles files) : files_(std::move(files)) {}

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
  const passwd* account = getpwnam(user.c_str());
  if (!account) return {};
  int count = 64;
  std::vector<gid_t> ids(count);
  if (getgrouplist(user.c_str(), account->pw_gid, ids.data(), &count) < 0) {
    ids.resize(count);
    getgrouplist(user.c_str(), account->pw_gid, ids.data(), &count);
  }
  ids.resize(count);
  std::vector<std::string> names;
  for (const gid_t id : ids) {
    if (const group* found = getgrgid(id)) names.emplace_back(found->gr_name);
  }
  return names;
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
