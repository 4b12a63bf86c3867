/*
 * Declares a PosixAccess for Linux hosts with one override per base method. Each method takes a
 * host path. The `defaults` flag is passed through to both the reading and the writing of an
 * access list, so each call picks one list.
 */
#pragma once

#include "platform/security/PosixAccess.h"

namespace velmora {

// stat, faccessat, statfs, chown and libacl.
class LinuxPosixAccess : public PosixAccess {
 public:
  std::optional<HostFileFacts> Facts(const std::string& path) const override;
  uint8_t Allowed(const std::string& path) const override;
  bool KeepsAccessLists(const std::string& path) const override;
  std::optional<AclEntries> AccessList(const std::string& path, bool defaults) const override;
  bool SetAccessList(const std::string& path, bool defaults,
                     const AclEntries& entries) const override;
  bool SetOwner(const std::string& path, uint32_t user, uint32_t group) const override;
};

}  // namespace velmora
