/*
 * Translates between a host file's POSIX ownership and access lists and a security descriptor.
 * Descriptor reads the file's facts and access list through PosixAccess and turns them into allow
 * entries. Apply goes the other way: it maps each allow entry's SID to an AclEntry with EntryFor
 * and its rights to bits with BitsOf, then sets the owner, the access list and, for folders, the
 * default list, in that order. Grant replaces one account's entry in both lists. The host user
 * this program runs as appears as the Wine user SID in both directions, through UserSid and
 * UserIdOf.
 */
#include "platform/security/HostFileSecurity.h"

#include <algorithm>

#include "platform/security/AccessCheck.h"

namespace velmora {
namespace {

// Read, write and execute as the data rights of the mask stand for them.
uint8_t BitsOf(uint32_t mask) {
  // Generic bits are mapped first, so a generic mask is tested as the file rights it stands for.
  // Mapped bit 0x1 gives read 4, 0x2 gives write 2 and 0x20 gives execute 1; every other right is
  // dropped.
  const uint32_t mapped = AccessCheck::MapGeneric(mask);
  return static_cast<uint8_t>(((mapped & 0x1) ? 4 : 0) | ((mapped & 0x2) ? 2 : 0) |
                              ((mapped & 0x20) ? 1 : 0));
}

// For example, mode 0754 gives owner 7, owning group 5 and other 4. It is used when the access
// list cannot be read, and as 0777 for a null list.
AclEntries FromMode(uint32_t mode) {
  return {{AclEntry::Tag::Owner, 0, static_cast<uint8_t>((mode >> 6) & 7)},
          {AclEntry::Tag::OwningGroup, 0, static_cast<uint8_t>((mode >> 3) & 7)},
          {AclEntry::Tag::Other, 0, static_cast<uint8_t>(mode & 7)}};
}

// Callers pass 8 as `missing` to detect absence, since three permission bits never reach 8. They
// pass 7 when "no mask" should limit nothing.
uint8_t BitsFor(const AclEntries& entries, AclEntry::Tag tag, uint8_t missing) {
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const AclEntry& entry) { return entry.tag == tag; });
  return found == entries.end() ? missing : found->bits;
}

// Adds the bits to the principal's entry, creating it when missing.
void Merge(AclEntries& entries, const AclEntry& wanted) {
  // Entries match on tag and id together, so different named users stay apart. Two allow entries
  // for one principal are ORed, for example read 4 and write 2 become 6.
  for (auto& entry : entries) {
    if (entry.tag == wanted.tag && entry.id == wanted.id) {
      entry.bits |= wanted.bits;
      return;
    }
  }
  entries.push_back(wanted);
}

// Owner, owning group and others always, the named entries after them.
AclEntries Complete(AclEntries entries) {
  // A missing base entry is inserted at the front with no bits. Visiting Other first and Owner
  // last leaves them ordered Owner, OwningGroup, Other ahead of the named entries.
  for (const auto tag : {AclEntry::Tag::Other, AclEntry::Tag::OwningGroup, AclEntry::Tag::Owner}) {
    if (BitsFor(entries, tag, 8) == 8) entries.insert(entries.begin(), AclEntry{tag, 0, 0});
  }
  return entries;
}

}  // namespace

HostFileSecurity::HostFileSecurity(const PosixAccess& posix, const HostAccounts& accounts)
    : posix_(posix), accounts_(accounts) {}

Sid HostFileSecurity::UserSid(uint32_t uid) const {
  // The process's own uid maps to the Wine user SID and any other uid to the host-user SID;
  // UserIdOf is the inverse.
  return uid == accounts_.CurrentUserId() ? sids::WineUser() : Sid::HostUser(uid);
}

std::optional<uint32_t> HostFileSecurity::UserIdOf(const Sid& sid) const {
  if (sid == sids::WineUser()) return accounts_.CurrentUserId();
  return sid.HostUserId();
}

std::optional<SecurityDescriptor> HostFileSecurity::Descriptor(const std::string& hostPath) const {
  const auto facts = posix_.Facts(hostPath);
  if (!facts) return {};
  // An unreadable access list falls back to the mode's three entries. A list without a mask entry
  // limits nothing, because the default of 7 is used.
  const AclEntries entries = posix_.AccessList(hostPath, false).value_or(FromMode(facts->mode));
  const uint8_t mask = BitsFor(entries, AclEntry::Tag::Mask, 7);
  SecurityDescriptor descriptor;
  descriptor.owner = UserSid(facts->owner);
  descriptor.group = Sid::HostGroup(facts->group);
  descriptor.dacl.emplace();
  const auto allow = [&](const Sid& sid, uint8_t bits) {
    if (const uint32_t rights = AccessCheck::FileRightsOf(bits)) {
      descriptor.dacl->push_back({Ace::kAllow, 0, rights, sid});
    }
  };
  allow(*descriptor.owner, BitsFor(entries, AclEntry::Tag::Owner, 0));
  // Only the owning group and the named entries are ANDed with the mask; owner and Everyone are
  // not. `allow` skips bits that give no rights, so other bits of 0 add no Everyone entry.
  allow(*descriptor.group, BitsFor(entries, AclEntry::Tag::OwningGroup, 0) & mask);
  allow(sids::Everyone(), BitsFor(entries, AclEntry::Tag::Other, 0));
  for (const auto& entry : entries) {
    if (entry.tag == AclEntry::Tag::User) allow(UserSid(entry.id), entry.bits & mask);
    if (entry.tag == AclEntry::Tag::Group) allow(Sid::HostGroup(entry.id), entry.bits & mask);
  }
  return descriptor;
}

std::optional<AclEntry> HostFileSecurity::EntryFor(const Sid& sid, const HostFileFacts& facts,
                                                   bool owningGroup) const {
  // The `owningGroup` flag decides where the file's own group goes. Apply passes true and folds it
  // into OwningGroup; Grant passes false and keeps it as a named Group entry.
  if (sid == sids::Everyone()) return AclEntry{AclEntry::Tag::Other};
  if (const auto user = UserIdOf(sid)) {
    if (*user == facts.owner) return AclEntry{AclEntry::Tag::Owner};
    return AclEntry{AclEntry::Tag::User, *user};
  }
  if (const auto group = sid.HostGroupId()) {
    if (owningGroup && *group == facts.group) return AclEntry{AclEntry::Tag::OwningGroup};
    return AclEntry{AclEntry::Tag::Group, *group};
  }
  return {};
}

bool HostFileSecurity::Apply(const std::string& hostPath,
                             const SecurityDescriptor& descriptor) const {
  auto facts = posix_.Facts(hostPath);
  if (!facts) return false;
  // `before` keeps the original owner and group, so SetOwner runs only when one of them changes.
  // Because facts->owner is updated first, entries for the new owner's SID become Owner entries.
  const HostFileFacts before = *facts;
  if (descriptor.owner) {
    const auto user = UserIdOf(*descriptor.owner);
    if (!user) return false;
    facts->owner = *user;
  }
  if (descriptor.group) {
    const auto group = descriptor.group->HostGroupId();
    if (!group) return false;
    facts->group = *group;
  }
  std::optional<AclEntries> access;
  AclEntries defaults;
  if (descriptor.dacl) {
    access.emplace();
    for (const auto& ace : *descriptor.dacl) {
      // A deny entry or an unmappable SID returns before anything is written, because owner and
      // lists change only after this loop.
      if (ace.type != Ace::kAllow) return false;
      auto entry = EntryFor(ace.sid, *facts, true);
      if (!entry) return false;
      entry->bits = BitsOf(ace.mask);
      // An inherit-only entry goes to the default list alone, and an inheritable entry on a folder
      // goes to both lists. On a plain file, inherit flags are ignored.
      if (!(ace.flags & Ace::kInheritOnly)) Merge(*access, *entry);
      if (facts->directory && (ace.flags & (Ace::kObjectInherit | Ace::kContainerInherit))) {
        Merge(defaults, *entry);
      }
    }
  } else if (descriptor.control & SecurityDescriptor::kDaclPresent) {
    // Without the present flag and without a list, `access` stays empty. Only owner and group may
    // then change, and the function returns true at the next check.
    access = FromMode(0777);  // a null list allows everything
  }
  if ((facts->owner != before.owner || facts->group != before.group) &&
      !posix_.SetOwner(hostPath, facts->owner, facts->group)) {
    return false;
  }
  if (!access) return true;
  if (!posix_.SetAccessList(hostPath, false, Complete(*access))) return false;
  if (!facts->directory) return true;
  // An empty default list is passed as it is, so SetAccessList removes the folder's default list.
  // A non-empty one gets Owner, OwningGroup and Other added.
  return posix_.SetAccessList(hostPath, true, defaults.empty() ? defaults : Complete(defaults));
}

bool HostFileSecurity::Grant(const std::string& hostPath, const Sid& sid, uint32_t mask) const {
  const auto facts = posix_.Facts(hostPath);
  if (!facts) return false;
  auto entry = EntryFor(sid, *facts, false);
  if (!entry) return false;
  entry->bits = BitsOf(mask);
  // Drops the mask entry so that SetAccessList calculates it again. It also drops any older entry
  // of the same principal, so the account's rights are replaced, not added to.
  const auto granted = [&](AclEntries entries) {
    std::erase_if(entries, [&](const AclEntry& old) {
      return old.tag == AclEntry::Tag::Mask || (old.tag == entry->tag && old.id == entry->id);
    });
    entries.push_back(*entry);
    return entries;
  };
  const auto access = posix_.AccessList(hostPath, false);
  // An access list that cannot be read gives false before anything is changed.
  if (!access || !posix_.SetAccessList(hostPath, false, granted(*access))) return false;
  if (!facts->directory) return true;
  // A folder without a default list starts it from its access list.
  const auto defaults = posix_.AccessList(hostPath, true);
  return posix_.SetAccessList(hostPath, true, granted(defaults ? *defaults : *access));
}

}  // namespace velmora
