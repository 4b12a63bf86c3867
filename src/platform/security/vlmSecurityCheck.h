#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/Bytes.h"
#include "platform/files/PathMap.h"
#include "platform/registry/Registry.h"
#include "platform/security/AccessCheck.h"
#include "platform/security/HostFileSecurity.h"
#include "platform/security/SecurityStore.h"

namespace velmora {

// Which rights the machine's user has on a registry key or a file. Results are granted masks
// (0 for none, all bits set where a system keeps no access lists). Checks for another account
// need that account's logon and give 0 until one is possible.
class vlmSecurityCheck {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  static constexpr uint32_t kEverything = 0xFFFFFFFF;

  vlmSecurityCheck(Registry& registry, const PathMap& paths, const SecurityStore& store,
                   const HostFileSecurity& files, std::string machineRoot);

  // The key's descriptor decides, and no right to change anything is granted while the host
  // user cannot write the hive file that holds the key.
  uint32_t CheckRegistryAccess(const std::string& KeyPath, uint32_t DesiredAccess,
                               const std::string& UserName, bool ForceCheck, int32_t MainKey);
  // What the host allows this user to do with the file (faccessat), with the owner's right to
  // read and change the access list.
  uint32_t CheckFileAccess(const std::string& FileName, uint32_t DesiredAccess,
                           const std::string& UserName, bool ForceCheck);
  uint32_t CheckSecurityDescriptor(const Bytes& Descriptor, uint32_t DesiredAccess,
                                   const std::string& UserName, const std::string& Domain,
                                   const std::string& Password);
  static uint32_t EffeciveRightsForSID(const Bytes& Descriptor, const Bytes& Sid,
                                       int32_t TrusteeType);

 private:
  AccessToken Token() const;
  bool OwnedByUser(const std::string& hostPath) const;
  bool zzzIsNT();
  bool zzzVolumeSupportsSecurity(const std::string& hostPath) const;
  bool HiveWritable(int32_t MainKey) const;

  Registry& registry_;
  const PathMap& paths_;
  const SecurityStore& store_;
  const HostFileSecurity& files_;
  std::string machineRoot_;
};

}  // namespace velmora
