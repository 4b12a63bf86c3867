#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/HostAccounts.h"
#include "platform/security/SecurityDescriptor.h"
#include "platform/security/Sid.h"

namespace velmora {

// Who asks: a user and the groups the user belongs to.
struct AccessToken {
  Sid user;
  std::vector<Sid> groups;

  bool Contains(const Sid& sid) const;

  // The token of the machine's user as Wine builds it: the Wine user, Everyone, Authenticated
  // Users and Users, and Administrators when the host user owns the machine root.
  static AccessToken MachineUser(bool ownsMachineRoot);
};

// Access checks over descriptors, with the file mapping of generic rights.
class AccessCheck {
 public:
  static constexpr uint32_t kMaximumAllowed = 0x02000000;
  static constexpr uint32_t kReadControl = 0x20000;
  static constexpr uint32_t kWriteDac = 0x40000;
  static constexpr uint32_t kAllRights = 0xFFFFFFFF;

  // Generic read, write, execute and all bits as the file rights they stand for.
  static uint32_t MapGeneric(uint32_t mask);
  // The file rights of POSIX permission bits (read 4, write 2, execute 1).
  static uint32_t FileRightsOf(uint8_t bits);
  // The granted mask: the desired rights when every one is granted (with MAXIMUM_ALLOWED all
  // granted rights), else 0. Entries apply in list order, so a deny before an allow wins;
  // inherit-only entries do not apply; the owner may always read and change the descriptor.
  static uint32_t Check(const SecurityDescriptor& descriptor, const AccessToken& token,
                        uint32_t desired);
  // The rights the list gives one SID (and Everyone); all rights without a list.
  static uint32_t EffectiveRights(const SecurityDescriptor& descriptor, const Sid& sid);

  // The SID of an account name: the well-known accounts in English and German (case does not
  // matter), the machine's user by the host login, and other host users and groups as Samba
  // names them (S-1-22-1-uid, S-1-22-2-gid).
  static std::optional<Sid> LookupAccountName(std::string_view name, std::string_view login,
                                              const HostAccounts& accounts);
};

}  // namespace velmora
