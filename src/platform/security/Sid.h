#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.h"

namespace velmora {

// A security identifier: revision 1, a 48-bit identifier authority and up to 15 sub-authorities.
class Sid {
 public:
  static constexpr size_t kMaxSubAuthorities = 15;

  Sid() = default;
  Sid(uint64_t authority, std::vector<uint32_t> subAuthorities);

  // "S-1-5-32-544", or an SDDL abbreviation ("BA", "WD" ...).
  static std::optional<Sid> Parse(std::string_view text);
  // The binary form at the start of `bytes`; `used` receives its length.
  static std::optional<Sid> FromBytes(std::string_view bytes, size_t* used = nullptr);

  // Host users and groups as Samba names them: S-1-22-1-uid and S-1-22-2-gid.
  static Sid HostUser(uint32_t uid);
  static Sid HostGroup(uint32_t gid);
  // The uid or gid such a SID names; nothing for any other SID.
  std::optional<uint32_t> HostUserId() const;
  std::optional<uint32_t> HostGroupId() const;

  std::string ToString() const;
  // The SDDL abbreviation where one exists, else the "S-1-..." form.
  std::string ToSddl() const;
  Bytes ToBytes() const;

  bool operator==(const Sid&) const = default;

 private:
  uint64_t authority_ = 0;
  std::vector<uint32_t> subAuthorities_;
};

// Well-known identifiers.
namespace sids {
Sid Everyone();
Sid AuthenticatedUsers();
Sid Administrators();
Sid Users();
Sid LocalSystem();
// The interactive user as Wine names it.
Sid WineUser();
}  // namespace sids

}  // namespace velmora
