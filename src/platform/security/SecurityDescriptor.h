#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.h"
#include "platform/security/Sid.h"

namespace velmora {

// One entry of an access list.
struct Ace {
  static constexpr uint8_t kAllow = 0;
  static constexpr uint8_t kDeny = 1;
  // Entry flags.
  static constexpr uint8_t kObjectInherit = 0x01;
  static constexpr uint8_t kContainerInherit = 0x02;
  static constexpr uint8_t kNoPropagate = 0x04;
  static constexpr uint8_t kInheritOnly = 0x08;
  static constexpr uint8_t kInherited = 0x10;

  uint8_t type = kAllow;
  uint8_t flags = 0;
  uint32_t mask = 0;
  Sid sid;

  bool operator==(const Ace&) const = default;
};

// Owner, group and discretionary access list of a file or key, in the platform's
// self-relative binary layout and in SDDL (revision 1). A descriptor without an access list
// allows everything; one with an empty list allows nothing.
struct SecurityDescriptor {
  // Control flags of the access list.
  static constexpr uint16_t kDaclPresent = 0x0004;
  static constexpr uint16_t kDaclAutoInheritRequired = 0x0100;
  static constexpr uint16_t kDaclAutoInherited = 0x0400;
  static constexpr uint16_t kDaclProtected = 0x1000;
  static constexpr uint16_t kSelfRelative = 0x8000;

  std::optional<Sid> owner;
  std::optional<Sid> group;
  uint16_t control = 0;
  std::optional<std::vector<Ace>> dacl;  // nothing: no access list at all

  static std::optional<SecurityDescriptor> FromSddl(std::string_view text);
  std::string ToSddl() const;
  static std::optional<SecurityDescriptor> FromBytes(std::string_view bytes);
  Bytes ToBytes() const;

  bool operator==(const SecurityDescriptor&) const = default;
};

}  // namespace velmora
