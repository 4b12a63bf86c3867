/*
 * Reads and changes owner, mode and POSIX access lists of host files through stat, faccessat and
 * libacl. kTags maps the program's AclEntry tags to libacl's tags both ways, and ReadEntry and
 * AddEntry convert single entries, keeping permissions as a read 4, write 2, execute 1 bit set.
 * AccessList and SetAccessList work on either a file's access list or a directory's default list;
 * SetAccessList builds a new list, adds a mask where needed, validates it and then replaces the
 * file's list in one call.
 */
#include "platform/linux/LinuxPosixAccess.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <memory>

namespace velmora {
namespace {

// File systems that keep no access lists.
constexpr long kNoAccessLists[] = {0x4d44 /* FAT */, 0x2011BAB0 /* exFAT */, 0x9660 /* ISO */};

// acl_free releases any libacl object, so one deleter serves both whole lists and qualifiers.
struct AclDeleter {
  void operator()(void* object) const { acl_free(object); }
};
using AclHandle = std::unique_ptr<std::remove_pointer_t<acl_t>, AclDeleter>;
using Qualifier = std::unique_ptr<id_t, AclDeleter>;

struct TagName {
  AclEntry::Tag tag;
  acl_tag_t posix;
};
// Six POSIX tags are mapped; an entry with any other tag is dropped by ReadEntry.
constexpr TagName kTags[] = {
    {AclEntry::Tag::Owner, ACL_USER_OBJ},
    {AclEntry::Tag::User, ACL_USER},
    {AclEntry::Tag::OwningGroup, ACL_GROUP_OBJ},
    {AclEntry::Tag::Group, ACL_GROUP},
    {AclEntry::Tag::Mask, ACL_MASK},
    {AclEntry::Tag::Other, ACL_OTHER},
};

std::optional<AclEntry::Tag> TagOf(acl_tag_t posix) {
  for (const auto& known : kTags) {
    if (known.posix == posix) return known.tag;
  }
  return {};
}

acl_tag_t PosixTag(AclEntry::Tag tag) {
  for (const auto& known : kTags) {
    if (known.tag == tag) return known.posix;
  }
  return ACL_UNDEFINED_TAG;
}

std::optional<AclEntry> ReadEntry(acl_entry_t entry) {
  acl_tag_t posix;
  acl_permset_t permissions;
  if (acl_get_tag_type(entry, &posix) != 0 || acl_get_permset(entry, &permissions) != 0) {
    return {};
  }
  const auto tag = TagOf(posix);
  if (!tag) return {};
  // acl_get_perm returns 1 only for a set permission, so an error reads as not set; r-x gives 4 |
  // 1 = 5.
  AclEntry result{*tag, 0,
                  static_cast<uint8_t>((acl_get_perm(permissions, ACL_READ) == 1 ? 4 : 0) |
                                       (acl_get_perm(permissions, ACL_WRITE) == 1 ? 2 : 0) |
                                       (acl_get_perm(permissions, ACL_EXECUTE) == 1 ? 1 : 0))};
  if (posix == ACL_USER || posix == ACL_GROUP) {
    // The qualifier is a copy that must be freed; an entry whose qualifier cannot be read is
    // dropped whole.
    const Qualifier qualifier(static_cast<id_t*>(acl_get_qualifier(entry)));
    if (!qualifier) return {};
    result.id = *qualifier;
  }
  return result;
}

bool AddEntry(acl_t& acl, const AclEntry& wanted) {
  acl_entry_t entry = nullptr;
  acl_permset_t set = nullptr;
  const id_t id = wanted.id;
  const acl_tag_t tag = PosixTag(wanted.tag);
  // acl_create_entry may reallocate the list, which is why acl is taken by reference.
  if (acl_create_entry(&acl, &entry) != 0 || acl_set_tag_type(entry, tag) != 0) return false;
  // Only named user and group entries take a qualifier; for the others wanted.id is ignored.
  if ((tag == ACL_USER || tag == ACL_GROUP) && acl_set_qualifier(entry, &id) != 0) return false;
  // The permissions start cleared, so only the requested bits end up set.
  if (acl_get_permset(entry, &set) != 0 || acl_clear_perms(set) != 0) return false;
  if ((wanted.bits & 4) && acl_add_perm(set, ACL_READ) != 0) return false;
  if ((wanted.bits & 2) && acl_add_perm(set, ACL_WRITE) != 0) return false;
  if ((wanted.bits & 1) && acl_add_perm(set, ACL_EXECUTE) != 0) return false;
  // acl_set_permset writes the edited set back into the entry.
  return acl_set_permset(entry, set) == 0;
}

}  // namespace

std::optional<HostFileFacts> LinuxPosixAccess::Facts(const std::string& path) const {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  // Only permission, setuid, setgid and sticky bits are kept (07777); file-type bits are dropped.
  return HostFileFacts{info.st_uid, info.st_gid, static_cast<uint32_t>(info.st_mode & 07777),
                       S_ISDIR(info.st_mode)};
}

uint8_t LinuxPosixAccess::Allowed(const std::string& path) const {
  const auto may = [&](int what) {
    // AT_EACCESS checks against the effective ids, the ones the process actually acts with.
    return faccessat(AT_FDCWD, path.c_str(), what, AT_EACCESS) == 0;
  };
  return static_cast<uint8_t>((may(R_OK) ? 4 : 0) | (may(W_OK) ? 2 : 0) | (may(X_OK) ? 1 : 0));
}

bool LinuxPosixAccess::KeepsAccessLists(const std::string& path) const {
  struct statfs info {};
  // If the file system cannot be queried, access lists are assumed to be supported.
  if (statfs(path.c_str(), &info) != 0) return true;
  for (const long type : kNoAccessLists) {
    if (static_cast<long>(info.f_type) == type) return false;
  }
  return true;
}

std::optional<AclEntries> LinuxPosixAccess::AccessList(const std::string& path,
                                                       bool defaults) const {
  // A missing path or a file system without access lists yields no value.
  const AclHandle acl(acl_get_file(path.c_str(), defaults ? ACL_TYPE_DEFAULT : ACL_TYPE_ACCESS));
  if (!acl) return {};
  AclEntries entries;
  acl_entry_t entry = nullptr;
  for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl.get(), which, &entry) == 1;
       which = ACL_NEXT_ENTRY) {
    if (const auto read = ReadEntry(entry)) entries.push_back(*read);
  }
  // An empty default list means the directory has none, reported the same way as a failure.
  if (defaults && entries.empty()) return {};
  return entries;
}

bool LinuxPosixAccess::SetAccessList(const std::string& path, bool defaults,
                                     const AclEntries& entries) const {
  // An empty default list removes the directory's default list instead of setting an empty one.
  if (defaults && entries.empty()) return acl_delete_def_file(path.c_str()) == 0;
  // Room for one entry more than given, for a mask that acl_calc_mask may add.
  acl_t raw = acl_init(static_cast<int>(entries.size()) + 1);
  if (!raw) return false;
  bool built = true;
  bool hasMask = false;
  for (const auto& entry : entries) {
    // Once an entry fails, built stays false and no later entry is added.
    built = built && AddEntry(raw, entry);
    // A list with more than the three base entries and no mask of its own gets one computed from
    // its entries below.
    hasMask = hasMask || entry.tag == AclEntry::Tag::Mask;
  }
  // Both calls may move the list, so it is owned only once it is complete.
  if (built && !hasMask && acl_entries(raw) > 3) built = acl_calc_mask(&raw) == 0;
  const AclHandle acl(raw);
  if (!built) return false;
  // acl_valid rejects a list with duplicate or missing required entries before anything is written
  // to the file.
  return acl_valid(acl.get()) == 0 &&
         acl_set_file(path.c_str(), defaults ? ACL_TYPE_DEFAULT : ACL_TYPE_ACCESS, acl.get()) == 0;
}

bool LinuxPosixAccess::SetOwner(const std::string& path, uint32_t user, uint32_t group) const {
  // Passing (uid_t)-1 or (gid_t)-1 leaves that id unchanged, as chown defines.
  return chown(path.c_str(), user, group) == 0;
}

}  // namespace velmora
