#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/host/HostAccounts.h"
#include "platform/security/PosixAccess.h"
#include "platform/security/SecurityDescriptor.h"

namespace velmora {

// Security descriptors of host files, made from and written to their owner, group, mode and
// POSIX access list. Owner and group are host accounts as Samba names them (S-1-22-1-uid,
// S-1-22-2-gid); the user this program runs as is the machine's (Wine) user.
class HostFileSecurity {
 public:
  HostFileSecurity(const PosixAccess& posix, const HostAccounts& accounts);

  Sid UserSid(uint32_t uid) const;
  std::optional<uint32_t> UserIdOf(const Sid& sid) const;

  // Owner, group, then one allow entry each for owner, group and Everyone with the rights
  // their bits give, then one for each named user and group of the access list (the group
  // entries limited by its mask, as the kernel applies it). Nothing for a missing file.
  std::optional<SecurityDescriptor> Descriptor(const std::string& hostPath) const;
  // Sets owner and group (where given) and the access list from the allow entries
  // (inheritable ones become a folder's default list). A descriptor that POSIX cannot hold
  // (deny entries, accounts without a host counterpart) changes nothing and gives false.
  bool Apply(const std::string& hostPath, const SecurityDescriptor& descriptor) const;
  // The account's entry of the access list (and of a folder's default list) gets the rights
  // of `mask`; false where the account has no POSIX counterpart or the list cannot be set.
  bool Grant(const std::string& hostPath, const Sid& sid, uint32_t mask) const;

  const PosixAccess& Posix() const { return posix_; }
  const HostAccounts& Accounts() const { return accounts_; }

 private:
  std::optional<AclEntry> EntryFor(const Sid& sid, const HostFileFacts& facts,
                                   bool owningGroup) const;

  const PosixAccess& posix_;
  const HostAccounts& accounts_;
};

}  // namespace velmora
