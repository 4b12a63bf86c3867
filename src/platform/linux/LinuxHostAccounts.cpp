/*
 * Looks up the effective user id, user and group ids by name, and a user's group names in the
 * host's account databases; an unknown name gives an empty result.
 */
#include "platform/linux/LinuxHostAccounts.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace velmora {

uint32_t LinuxHostAccounts::CurrentUserId() const {
  return geteuid();
}

std::optional<uint32_t> LinuxHostAccounts::UserId(const std::string& name) const {
  const passwd* user = getpwnam(name.c_str());
  if (!user) return {};
  return user->pw_uid;
}

std::optional<uint32_t> LinuxHostAccounts::GroupId(const std::string& name) const {
  const group* found = getgrnam(name.c_str());
  if (!found) return {};
  return found->gr_gid;
}

std::vector<std::string> LinuxHostAccounts::GroupNames(const std::string& user) const {
  const passwd* account = getpwnam(user.c_str());
  if (!account) return {};
  int count = 64;
  std::vector<gid_t> ids(count);
  // A first try with 64 slots fails when the user has more groups, having stored the needed count;
  // the second call fills the resized list.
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

}  // namespace velmora
