#include "platform/security/privAdmin.h"

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "base/TextCompare.h"
#include "codec/CodePage.h"
#include "platform/security/AccessCheck.h"
#include "platform/security/vlmSecurityDescriptor.h"

namespace velmora {
namespace {

constexpr uint8_t kInheritOnlyForObjects = Ace::kObjectInherit | Ace::kInheritOnly;  // 9

acl_perm_t PermissionsOf(uint32_t mask) {
  const uint32_t mapped = AccessCheck::MapGeneric(mask);
  acl_perm_t permissions = 0;
  if (mapped & 0x1) permissions |= ACL_READ;
  if (mapped & 0x2) permissions |= ACL_WRITE;
  if (mapped & 0x20) permissions |= ACL_EXECUTE;
  return permissions;
}

struct Principal {
  acl_tag_t tag;
  id_t id = 0;
};

std::optional<Principal> PrincipalOf(const Sid& sid, uid_t owner) {
  if (sid == sids::Everyone()) return Principal{ACL_OTHER};
  const std::string text = sid.ToString();
  const auto idAfter = [&](const std::string& prefix) -> std::optional<id_t> {
    if (!text.starts_with(prefix)) return {};
    return static_cast<id_t>(std::stoul(text.substr(prefix.size())));
  };
  std::optional<id_t> user =
      sid == sids::WineUser() ? std::optional<id_t>(geteuid()) : idAfter("S-1-22-1-");
  if (user) return *user == owner ? Principal{ACL_USER_OBJ} : Principal{ACL_USER, *user};
  if (const auto group = idAfter("S-1-22-2-")) return Principal{ACL_GROUP, *group};
  return {};
}

acl_entry_t FindEntry(acl_t acl, const Principal& principal) {
  acl_entry_t entry = nullptr;
  for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1;
       which = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    if (acl_get_tag_type(entry, &tag) != 0 || tag != principal.tag) continue;
    if (tag != ACL_USER && tag != ACL_GROUP) return entry;
    void* qualifier = acl_get_qualifier(entry);
    const bool same = qualifier && *static_cast<id_t*>(qualifier) == principal.id;
    acl_free(qualifier);
    if (same) return entry;
  }
  return nullptr;
}

// Sets the principal's entry of an access list, adding it when missing.
bool SetEntry(acl_t& acl, const Principal& principal, acl_perm_t permissions) {
  acl_entry_t entry = FindEntry(acl, principal);
  if (!entry) {
    if (acl_create_entry(&acl, &entry) != 0 || acl_set_tag_type(entry, principal.tag) != 0) {
      return false;
    }
    if ((principal.tag == ACL_USER || principal.tag == ACL_GROUP) &&
        acl_set_qualifier(entry, &principal.id) != 0) {
      return false;
    }
  }
  acl_permset_t set = nullptr;
  return acl_get_permset(entry, &set) == 0 && acl_clear_perms(set) == 0 &&
         acl_add_perm(set, permissions) == 0 && acl_set_permset(entry, set) == 0;
}

// Writes the entry into the file's access list of that type; a folder without a default list
// starts its default list from the access list.
bool Grant(const std::string& host, acl_type_t type, const Principal& principal,
           acl_perm_t permissions) {
  acl_t acl = acl_get_file(host.c_str(), type);
  if (acl && type == ACL_TYPE_DEFAULT && acl_entries(acl) == 0) {
    acl_free(acl);
    acl = nullptr;
  }
  if (!acl && type == ACL_TYPE_DEFAULT) acl = acl_get_file(host.c_str(), ACL_TYPE_ACCESS);
  if (!acl) return false;
  const bool set = SetEntry(acl, principal, permissions) && acl_calc_mask(&acl) == 0 &&
                   acl_valid(acl) == 0 && acl_set_file(host.c_str(), type, acl) == 0;
  acl_free(acl);
  return set;
}

}  // namespace

privAdmin::privAdmin(Registry& registry, const PathMap& paths, const SecurityStore& store,
                     const Shares& shares, std::string login, std::string computerName)
    : registry_(registry),
      paths_(paths),
      store_(store),
      shares_(shares),
      login_(std::move(login)),
      computerName_(std::move(computerName)) {}

bool privAdmin::IsThisComputer(const std::string& ServerName) const {
  std::string name = ServerName;
  while (name.starts_with("\\")) name.erase(0, 1);
  return name.empty() || name == "." || CompareText(name, computerName_, TextCompareMode) == 0;
}

bool privAdmin::Failed(int32_t code, const std::string& ServerName,
                       std::string* ErrorDescription) const {
  if (code != 0 && ErrorDescription) *ErrorDescription = ShareError(code, ServerName);
  return code != 0;
}

bool privAdmin::ShareAdd(const std::string& ServerName, std::string& Path, std::string& ShareName,
                         const std::string& /*Password*/, const std::string& Remark,
                         std::string* ErrorDescription) {
  ShareDel(ServerName, ShareName);
  for (std::string* text : {&ShareName, &Path}) {
    for (auto& c : *text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  const int32_t code =
      IsThisComputer(ServerName) ? shares_.Add(ShareName, Path, Remark) : Shares::kNotFound;
  return !Failed(code, ServerName, ErrorDescription);
}

bool privAdmin::ShareDel(const std::string& ServerName, const std::string& ShareName,
                         std::string* ErrorDescription) {
  const int32_t code = IsThisComputer(ServerName) ? shares_.Delete(ShareName) : Shares::kNotFound;
  return !Failed(code, ServerName, ErrorDescription);
}

std::optional<std::vector<Ace>> privAdmin::GrantedList(const std::optional<std::vector<Ace>>& old,
                                                       const Sid& sid, uint32_t mask) {
  if (!old || old->empty()) return {};
  std::vector<Ace> list;
  for (const auto& ace : *old) {
    if (!(ace.sid == sid)) list.push_back(ace);
  }
  list.push_back({Ace::kAllow, kInheritOnlyForObjects, mask, sid});
  list.push_back({Ace::kAllow, Ace::kContainerInherit, mask, sid});
  return list;
}

bool privAdmin::SetRegAccess(const std::string& UserName, int32_t MainKey,
                             const std::string& KeyPath, uint32_t Mask) {
  const auto sid = AccessCheck::LookupAccountName(UserName, login_);
  if (!sid || registry_.OpenKey(MainKey, KeyPath) != 0) return false;
  SecurityDescriptor descriptor = store_.Get(MainKey, KeyPath);
  const auto list = GrantedList(descriptor.dacl, *sid, Mask);
  if (!list) return false;
  descriptor.dacl = list;
  return store_.Set(MainKey, KeyPath, descriptor);
}

bool privAdmin::SetFileAccess(const std::string& UserName, const std::string& Path, uint32_t Mask) {
  const auto sid = AccessCheck::LookupAccountName(UserName, login_);
  const auto host = paths_.ToHost(Path);
  if (!sid || !host) return false;
  const auto descriptor = vlmSecurityDescriptor::ForHostFile(*host);
  if (!descriptor || !GrantedList(descriptor->dacl, *sid, Mask)) return false;
  struct stat info {};
  if (stat(host->c_str(), &info) != 0) return false;
  const auto principal = PrincipalOf(*sid, info.st_uid);
  if (!principal) return false;
  const acl_perm_t permissions = PermissionsOf(Mask);
  if (!Grant(*host, ACL_TYPE_ACCESS, *principal, permissions)) return false;
  return !S_ISDIR(info.st_mode) || Grant(*host, ACL_TYPE_DEFAULT, *principal, permissions);
}

std::string privAdmin::ShareError(int32_t Code, const std::string& ServerName) {
  static const std::map<int32_t, std::string> kMessages = {
      {87, "An invalid parameter has been passed to NetShareAdd."},
      {123, "The character or file system name is invalid."},
      {124, "Invalid level for server_info structure."},
      {234, "More data is available."},
      {2102, "Networking has not been started on this computer."},
      {2114, "The server has not been started on this computer."},
      {2118, "Unable to create share."},
      {2123, "The buffer size specified for the server_info structure was too small."},
      {2127, "There has been an error on the remote computer."},
      {2310, "The computer [2:] was not found."},
      {2351,
       "Invalid server name. If the server is a Windows '9X machine, check to make sure file "
       "sharing is enabled."},
  };
  const auto found = kMessages.find(Code);
  const std::string& form =
      found != kMessages.end()
          ? found->second
          : "Unknown error # [1:] while sharing resource (no description available).";
  std::string message = form;
  for (const auto& [placeholder, value] :
       {std::pair<std::string, std::string>{"[1:]", std::to_string(Code)}, {"[2:]", ServerName}}) {
    for (size_t at = message.find(placeholder); at != std::string::npos;
         at = message.find(placeholder, at + value.size())) {
      message.replace(at, placeholder.size(), value);
    }
  }
  return message;
}

Bytes privAdmin::ShareInfo50(const std::string& ShareName, const std::string& Password,
                             uint32_t remarkAddress, uint32_t pathAddress) {
  Bytes record(42, '\0');
  Bytes name = CodePage::Utf8ToAnsi(ShareName);
  for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  record.replace(0, std::min<size_t>(name.size(), 12), name.substr(0, 12));
  record[14] = 0x02;  // flags 258: full access, persistent
  record[15] = 0x01;
  for (int i = 0; i < 4; ++i) {
    record[16 + i] = static_cast<char>(remarkAddress >> (8 * i));
    record[20 + i] = static_cast<char>(pathAddress >> (8 * i));
  }
  const Bytes password = CodePage::Utf8ToAnsi(Password).substr(0, 8);
  record.replace(24, password.size(), password);
  record.replace(33, password.size(), password);
  return record;
}

}  // namespace velmora
