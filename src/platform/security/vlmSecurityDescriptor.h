#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/Bytes.h"
#include "platform/files/PathMap.h"
#include "platform/registry/Registry.h"
#include "platform/security/HostFileSecurity.h"
#include "platform/security/SecurityDescriptor.h"
#include "platform/security/SecurityStore.h"

namespace velmora {

// Descriptors of files and registry keys of the machine as byte blocks in the self-relative
// layout, their SDDL text, and account SIDs. A key's descriptor comes from the security store;
// a file's from the host file's owner, group, mode and POSIX access list (HostFileSecurity).
class vlmSecurityDescriptor {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  vlmSecurityDescriptor(Registry& registry, const PathMap& paths, const SecurityStore& store,
                        const HostFileSecurity& files, std::string login);

  Bytes SecurityDescriptorFromFile(const std::string& FileName) const;
  // Owner, group and access list of the file; false (and nothing changed) when the descriptor
  // cannot be held by the host file (see HostFileSecurity::Apply).
  bool SecurityDescriptorFromFile(const std::string& FileName, const Bytes& Descriptor) const;
  Bytes SecurityDescriptorFromRegistry(const std::string& KeyPath, int32_t MainKey) const;
  // Keeps the key's owner and group; only the access list changes.
  void SecurityDescriptorFromRegistry(const std::string& KeyPath, int32_t MainKey,
                                      const Bytes& Descriptor) const;
  bool FillSecurityDescriptorFromFile(const std::string& FileName, Bytes& Descriptor) const;
  bool FillSecurityDescriptorFromRegistry(const std::string& KeyPath, Bytes& Descriptor,
                                          int32_t MainKey) const;
  static std::string FormatSecurityDescriptor(const Bytes& Descriptor);
  static Bytes UnFormatSecurityDescriptor(const std::string& Text);
  Bytes sid(const std::string& UserName, bool IsStringSid = false) const;
  bool GetSIDByUserName(const std::string& UserName, Bytes& Sid) const;
  // Leaves the descriptor as it is: access lists are edited by the rights administration.
  void SetAccess(Bytes& Descriptor, const Bytes& Sid, uint32_t Mask, bool Deny) const;

 private:
  Registry& registry_;
  const PathMap& paths_;
  const SecurityStore& store_;
  const HostFileSecurity& files_;
  std::string login_;
};

}  // namespace velmora
