/*
 * Answers questions about domain membership, groups and the domain controller from three INI-like
 * host configuration files and the host's user and group database. Each query reads the relevant
 * files again through ForEachSetting, keeping nothing between calls. JoinStatus combines the other
 * two readers, and the name, group and controller queries build on it.
 */
#include "platform/Accounts.h"

#include <grp.h>
#include <pwd.h>

#include <fstream>

#include "base/TextCompare.h"

namespace velmora {
namespace {

// Leading spaces and tabs are removed, along with trailing spaces, tabs and CR. A line that is all
// blank becomes empty.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// "name = value" lines of an INI-like file, section by section ("[section]"); comments start
// with "#" or ";".
template <class Visit>
void ForEachSetting(const std::string& path, Visit visit) {
  // A file that cannot be opened gives no lines, so every query falls back to its empty default.
  std::ifstream file(path);
  std::string line;
  std::string section;
  while (std::getline(file, line)) {
    line = Trimmed(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    // Section and key names pass through FoldCase, while values stay as written. The lookups below
    // compare them with lower-case literals.
    if (line.front() == '[' && line.back() == ']') {
      section = FoldCase(Trimmed(line.substr(1, line.size() - 2)));
      continue;
    }
    // The text splits at the first '=', so "a = b=c" gives the value "b=c".
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    visit(section, FoldCase(Trimmed(line.substr(0, equals))), Trimmed(line.substr(equals + 1)));
  }
}

}  // namespace

Accounts::Accounts(ConfigFiles files) : files_(std::move(files)) {}

std::string Accounts::SambaSetting(const std::string& name) const {
  std::string value;
  ForEachSetting(files_.samba,
                 [&](const std::string& section, const std::string& key, const std::string& found) {
                   // Each match overwrites the last, so the last "name" in [global] wins.
                   if (section == "global" && key == name) value = found;
                 });
  return value;
}

std::string Accounts::KerberosRealm() const {
  std::string realm;
  ForEachSetting(files_.kerberos,
                 [&](const std::string& section, const std::string& key, const std::string& found) {
                   if (section == "libdefaults" && key == "default_realm") realm = found;
                 });
  return realm;
}

std::string Accounts::SssdDomain() const {
  std::string domain;
  ForEachSetting(files_.sssd,
                 [&](const std::string& section, const std::string& key, const std::string& found) {
                   // Only the first "domains" line counts, and only its first entry: "ad1, ad2"
                   // gives "ad1".
                   if (section == "sssd" && key == "domains" && domain.empty()) {
                     domain = Trimmed(found.substr(0, found.find(',')));
                   }
                 });
  return domain;
}

int Accounts::JoinStatus() const {
  const std::string security = FoldCase(SambaSetting("security"));
  // The computer is a domain member with a realm and security "ads" or "domain", or with any SSSD
  // domain.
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
  // getgrouplist first gets room for 64 ids. If that is too small, it returns -1 and sets `count`
  // to the number needed, and the second call uses that size.
  int count = 64;
  std::vector<gid_t> ids(count);
  if (getgrouplist(user.c_str(), account->pw_gid, ids.data(), &count) < 0) {
    ids.resize(count);
    getgrouplist(user.c_str(), account->pw_gid, ids.data(), &count);
  }
  ids.resize(count);
  std::vector<std::string> names;
  for (const gid_t id : ids) {
    // Ids without a group entry are left out.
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
  std::string kdc;
  ForEachSetting(files_.kerberos,
                 [&](const std::string& section, const std::string& key, const std::string& found) {
                   // The first "kdc" line in [realms] is used. A port is cut off, so "dc1:88"
                   // becomes "\\dc1".
                   if (section == "realms" && key == "kdc" && kdc.empty()) kdc = found;
                 });
  if (kdc.empty()) return {};
  kdc = kdc.substr(0, kdc.find(':'));
  return "\\\\" + kdc;
}

}  // namespace velmora
