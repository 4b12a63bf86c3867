/*
 * Answers the platform's account questions from the host's Samba, Kerberos and SSSD settings texts
 * and from its group database. Every lookup goes through Setting, which reads and parses the
 * chosen file anew, so one call such as JoinName reads the files several times and sees changes at
 * once. JoinStatus decides membership, and JoinName, DomainGroups and DomainControllerName each
 * call it first and branch on kDomain.
 */
#include "platform/host/Accounts.h"

#include "base/TextCompare.h"
#include "base/Trim.h"
#include "platform/host/IniFile.h"

namespace velmora {

std::string Accounts::Setting(HostSettingsFiles::Which file, const std::string& section,
                              const std::string& name) const {
  return IniFile::FromText(settings_.Text(file)).Value(section, name);
}

std::string Accounts::SambaSetting(const std::string& name) const {
  return Setting(HostSettingsFiles::Which::Samba, "global", name);
}

std::string Accounts::KerberosRealm() const {
  return Setting(HostSettingsFiles::Which::Kerberos, "libdefaults", "default_realm");
}

std::string Accounts::SssdDomain() const {
  const std::string domains = Setting(HostSettingsFiles::Which::Sssd, "sssd", "domains");
  // Only the first entry of a comma-separated list counts: "a, b" gives "a"; without a comma find
  // answers npos and the whole value is trimmed.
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
  std::string kdc = Setting(HostSettingsFiles::Which::Kerberos, "realms", "kdc");
  if (kdc.empty()) return {};
  // Drops a port: "host:88" gives "host"; a value without ':' stays whole.
  kdc = kdc.substr(0, kdc.find(':'));
  return "\\\\" + kdc;
}

}  // namespace velmora
