/*
 * Moves descriptors between byte blocks and the places they are kept: host files through PathMap
 * and HostFileSecurity, and registry keys through the security store once the key is confirmed to
 * open. Each getter has a Fill form that reports success and a plain form that returns empty bytes
 * on failure. Setters decode the bytes first and change nothing when they do not decode. SDDL
 * conversion and account lookup sit beside these without touching stored state.
 */
#include "platform/security/vlmSecurityDescriptor.h"

#include "platform/security/AccessCheck.h"

namespace velmora {

vlmSecurityDescriptor::vlmSecurityDescriptor(Registry& registry, const PathMap& paths,
                                             const SecurityStore& store,
                                             const HostFileSecurity& files, std::string login)
    : registry_(registry), paths_(paths), store_(store), files_(files), login_(std::move(login)) {}

Bytes vlmSecurityDescriptor::SecurityDescriptorFromFile(const std::string& FileName) const {
  Bytes descriptor;
  // The result is ignored; on failure the block stays empty.
  FillSecurityDescriptorFromFile(FileName, descriptor);
  return descriptor;
}

bool vlmSecurityDescriptor::FillSecurityDescriptorFromFile(const std::string& FileName,
                                                           Bytes& Descriptor) const {
  const auto host = paths_.ToHost(FileName);
  // A name with no host mapping is treated like a file without a descriptor.
  const auto descriptor = host ? files_.Descriptor(*host) : std::nullopt;
  if (!descriptor) return false;
  Descriptor = descriptor->ToBytes();
  return true;
}

bool vlmSecurityDescriptor::SecurityDescriptorFromFile(const std::string& FileName,
                                                       const Bytes& Descriptor) const {
  const auto given = SecurityDescriptor::FromBytes(Descriptor);
  const auto host = paths_.ToHost(FileName);
  // Decoding and path mapping must both succeed before anything is applied.
  return given && host && files_.Apply(*host, *given);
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
  // A key that does not open gives false, even if the store holds an entry for its path.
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
  // The control flags are taken from the given block along with the list, so protection from
  // inheritance follows it, while owner and group stay; the result of Set is not reported.
  stored.dacl = given->dacl;
  stored.control = given->control;
  store_.Set(MainKey, KeyPath, stored);
}

std::string vlmSecurityDescriptor::FormatSecurityDescriptor(const Bytes& Descriptor) {
  const auto descriptor = SecurityDescriptor::FromBytes(Descriptor);
  // An undecodable block gives an empty string.
  return descriptor ? descriptor->ToSddl() : std::string();
}

Bytes vlmSecurityDescriptor::UnFormatSecurityDescriptor(const std::string& Text) {
  const auto descriptor = SecurityDescriptor::FromSddl(Text);
  // Text that does not parse as SDDL gives an empty block.
  return descriptor ? descriptor->ToBytes() : Bytes();
}

Bytes vlmSecurityDescriptor::sid(const std::string& UserName, bool /*IsStringSid*/) const {
  Bytes result;
  // IsStringSid is not used; an unknown account gives an empty block.
  GetSIDByUserName(UserName, result);
  return result;
}

bool vlmSecurityDescriptor::GetSIDByUserName(const std::string& UserName, Bytes& Sid) const {
  // The lookup also receives login_, as in the rights administration.
  const auto found = AccessCheck::LookupAccountName(UserName, login_, files_.Accounts());
  if (!found) return false;
  Sid = found->ToBytes();
  return true;
}

void vlmSecurityDescriptor::SetAccess(Bytes& /*Descriptor*/, const Bytes& /*Sid*/,
                                      uint32_t /*Mask*/, bool /*Deny*/) const {}

}  // namespace velmora
