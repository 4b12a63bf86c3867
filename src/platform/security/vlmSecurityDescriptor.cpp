#include "platform/security/vlmSecurityDescriptor.h"

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/security/AccessCheck.h"

namespace velmora {
namespace {

constexpr uint32_t kFileRead = 0x120089;
constexpr uint32_t kFileWrite = 0x120116;
constexpr uint32_t kFileExecute = 0x1200A0;

uint32_t RightsOf(mode_t bits) {
  uint32_t rights = 0;
  if (bits & 4) rights |= kFileRead;
  if (bits & 2) rights |= kFileWrite;
  if (bits & 1) rights |= kFileExecute;
  return rights;
}

Sid UserSid(uid_t uid) {
  return uid == getuid() ? sids::WineUser() : Sid(22, {1, static_cast<uint32_t>(uid)});
}

// The named users and groups of a POSIX access list, as allow entries (the mask entry limits
// them, as the kernel applies it).
void AddNamedAclEntries(const std::string& hostPath, std::vector<Ace>& dacl) {
  acl_t acl = acl_get_file(hostPath.c_str(), ACL_TYPE_ACCESS);
  if (!acl) return;
  mode_t mask = 7;
  std::vector<std::pair<Sid, mode_t>> named;
  acl_entry_t entry = nullptr;
  for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1;
       which = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    acl_permset_t permissions;
    if (acl_get_tag_type(entry, &tag) != 0 || acl_get_permset(entry, &permissions) != 0) continue;
    const mode_t bits = (acl_get_perm(permissions, ACL_READ) == 1 ? 4 : 0) |
                        (acl_get_perm(permissions, ACL_WRITE) == 1 ? 2 : 0) |
                        (acl_get_perm(permissions, ACL_EXECUTE) == 1 ? 1 : 0);
    if (tag == ACL_MASK) mask = bits;
    if (tag != ACL_USER && tag != ACL_GROUP) continue;
    void* qualifier = acl_get_qualifier(entry);
    if (!qualifier) continue;
    const auto id = *static_cast<id_t*>(qualifier);
    acl_free(qualifier);
    named.emplace_back(tag == ACL_USER ? UserSid(id) : Sid(22, {2, static_cast<uint32_t>(id)}),
                       bits);
  }
  acl_free(acl);
  for (const auto& [sid, bits] : named) {
    if (const uint32_t rights = RightsOf(bits & mask))
      dacl.push_back({Ace::kAllow, 0, rights, sid});
  }
}

}  // namespace

vlmSecurityDescriptor::vlmSecurityDescriptor(Registry& registry, const PathMap& paths,
                                             const SecurityStore& store, std::string login)
    : registry_(registry), paths_(paths), store_(store), login_(std::move(login)) {}

std::optional<SecurityDescriptor> vlmSecurityDescriptor::ForHostFile(const std::string& hostPath) {
  struct stat info {};
  if (stat(hostPath.c_str(), &info) != 0) return {};
  SecurityDescriptor descriptor;
  descriptor.owner = UserSid(info.st_uid);
  descriptor.group = Sid(22, {2, static_cast<uint32_t>(info.st_gid)});
  descriptor.dacl.emplace();
  const std::pair<Sid, mode_t> entries[] = {{*descriptor.owner, (info.st_mode >> 6) & 7},
                                            {*descriptor.group, (info.st_mode >> 3) & 7},
                                            {sids::Everyone(), info.st_mode & 7}};
  for (const auto& [sid, bits] : entries) {
    if (const uint32_t rights = RightsOf(bits))
      descriptor.dacl->push_back({Ace::kAllow, 0, rights, sid});
  }
  AddNamedAclEntries(hostPath, *descriptor.dacl);
  return descriptor;
}

Bytes vlmSecurityDescriptor::SecurityDescriptorFromFile(const std::string& FileName) const {
  Bytes descriptor;
  FillSecurityDescriptorFromFile(FileName, descriptor);
  return descriptor;
}

bool vlmSecurityDescriptor::FillSecurityDescriptorFromFile(const std::string& FileName,
                                                           Bytes& Descriptor) const {
  const auto host = paths_.ToHost(FileName);
  const auto descriptor = host ? ForHostFile(*host) : std::nullopt;
  if (!descriptor) return false;
  Descriptor = descriptor->ToBytes();
  return true;
}

Bytes vlmSecurityDescriptor::SecurityDescriptorFromRegistry(const std::string& KeyPath,
                                                            int32_t MainKey) const {
  Bytes descriptor;
  FillSecurityDescriptorFromRegistry(KeyPath, descriptor, MainKey);
  return descriptor;
}

bool vlmSecurityDescriptor::FillSecurityDescriptorFromRegistry(const std::string& KeyPath,
                                                               Bytes& Descriptor,
                                                               int32_t MainKey) const {
  if (registry_.OpenKey(MainKey, KeyPath) != 0) return false;
  Descriptor = store_.Get(MainKey, KeyPath).ToBytes();
  return true;
}

void vlmSecurityDescriptor::SecurityDescriptorFromRegistry(const std::string& KeyPath,
                                                           int32_t MainKey,
                                                           const Bytes& Descriptor) const {
  const auto given = SecurityDescriptor::FromBytes(Descriptor);
  if (!given || registry_.OpenKey(MainKey, KeyPath) != 0) return;
  SecurityDescriptor stored = store_.Get(MainKey, KeyPath);
  stored.dacl = given->dacl;
  stored.control = given->control;
  store_.Set(MainKey, KeyPath, stored);
}

std::string vlmSecurityDescriptor::FormatSecurityDescriptor(const Bytes& Descriptor) {
  const auto descriptor = SecurityDescriptor::FromBytes(Descriptor);
  return descriptor ? descriptor->ToSddl() : std::string();
}

Bytes vlmSecurityDescriptor::UnFormatSecurityDescriptor(const std::string& Text) {
  const auto descriptor = SecurityDescriptor::FromSddl(Text);
  return descriptor ? descriptor->ToBytes() : Bytes();
}

Bytes vlmSecurityDescriptor::sid(const std::string& UserName, bool /*IsStringSid*/) const {
  Bytes result;
  GetSIDByUserName(UserName, result);
  return result;
}

bool vlmSecurityDescriptor::GetSIDByUserName(const std::string& UserName, Bytes& Sid) const {
  const auto found = AccessCheck::LookupAccountName(UserName, login_);
  if (!found) return false;
  Sid = found->ToBytes();
  return true;
}

void vlmSecurityDescriptor::SetAccess(Bytes& /*Descriptor*/, const Bytes& /*Sid*/,
                                      uint32_t /*Mask*/, bool /*Deny*/) const {}

}  // namespace velmora
