/*
 * Answers which rights the machine's user gets on a registry key, a file or a given descriptor.
 * Key checks pair the key's descriptor from the security store with a token built from whether the
 * host user owns the machine root. File checks instead map what the host allows on the file to
 * file rights. Unforced checks on a system that is not NT answer kEverything without looking, and
 * once a check is made a nonempty user name yields 0.
 */
#include "platform/security/vlmSecurityCheck.h"

#include "platform/machine/vlmSysInfo.h"

namespace velmora {
namespace {

// Rights that change a key: set value, create sub-key, create link, delete, write DAC, owner.
constexpr uint32_t kKeyChangeRights = 0x2 | 0x4 | 0x20 | 0x10000 | 0x40000 | 0x80000;

// The granted mask for `desired` out of the `allowed` rights, as an access check answers.
uint32_t Granted(uint32_t desired, uint32_t allowed) {
  // kMaximumAllowed is taken out before generic rights are mapped, so it never counts as a right
  // that must be allowed.
  const uint32_t wanted = AccessCheck::MapGeneric(desired & ~AccessCheck::kMaximumAllowed);
  // The answer is all or nothing: one wanted right outside allowed makes the whole answer 0.
  if ((wanted & ~allowed) != 0) return 0;
  // A request with kMaximumAllowed gets every allowed right; otherwise it gets exactly the mapped
  // rights asked for.
  return (desired & AccessCheck::kMaximumAllowed) ? allowed : wanted;
}

}  // namespace

vlmSecurityCheck::vlmSecurityCheck(Registry& registry, const PathMap& paths,
                                   const SecurityStore& store, const HostFileSecurity& files,
                                   std::string machineRoot)
    : registry_(registry),
      paths_(paths),
      store_(store),
      files_(files),
      machineRoot_(std::move(machineRoot)) {}

bool vlmSecurityCheck::OwnedByUser(const std::string& hostPath) const {
  const auto facts = files_.Posix().Facts(hostPath);
  // A path without facts counts as not owned.
  return facts && facts->owner == files_.Accounts().CurrentUserId();
}

AccessToken vlmSecurityCheck::Token() const {
  // The token depends on who owns the machine root and is rebuilt on each call.
  return AccessToken::MachineUser(OwnedByUser(machineRoot_));
}

bool vlmSecurityCheck::zzzIsNT() {
  return modMain::IsWinNT(registry_);
}

bool vlmSecurityCheck::zzzVolumeSupportsSecurity(const std::string& hostPath) const {
  return files_.Posix().KeepsAccessLists(hostPath);
}

bool vlmSecurityCheck::HiveWritable(int32_t MainKey) const {
  const bool user = MainKey == hkey::CurrentUser || MainKey == hkey::Users;
  // The CurrentUser and Users roots are held in user.reg, and every other root in system.reg under
  // the machine root.
  const std::string hive = machineRoot_ + (user ? "/user.reg" : "/system.reg");
  return paths_.Files().MayReplace(hive);
}

uint32_t vlmSecurityCheck::CheckRegistryAccess(const std::string& KeyPath, uint32_t DesiredAccess,
                                               const std::string& UserName, bool ForceCheck,
                                               int32_t MainKey) {
  if (!ForceCheck && !zzzIsNT()) return kEverything;
  // This runs only after the shortcut above, so an unforced check on a non-NT system still answers
  // kEverything for a named account or a missing key.
  if (!UserName.empty() || registry_.OpenKey(MainKey, KeyPath) != 0) return 0;
  const uint32_t granted = AccessCheck::Check(store_.Get(MainKey, KeyPath), Token(), DesiredAccess);
  if (HiveWritable(MainKey)) return granted;
  // On a hive the user cannot replace, a request naming any change right fails outright, while a
  // kMaximumAllowed request keeps its other rights with the change rights removed.
  if (AccessCheck::MapGeneric(DesiredAccess) & kKeyChangeRights) return 0;
  return granted & ~kKeyChangeRights;
}

uint32_t vlmSecurityCheck::CheckFileAccess(const std::string& FileName, uint32_t DesiredAccess,
                                           const std::string& UserName, bool ForceCheck) {
  const auto host = paths_.ToHost(FileName);
  // A path with no host mapping does not take the volume shortcut; on NT it goes on to the checks
  // below and yields 0.
  if (!ForceCheck && (!zzzIsNT() || (host && !zzzVolumeSupportsSecurity(*host)))) {
    return kEverything;
  }
  if (!UserName.empty() || !host || !files_.Posix().Facts(*host)) return 0;
  uint32_t allowed = AccessCheck::FileRightsOf(files_.Posix().Allowed(*host));
  // The owner can always read and change the list, whatever the mode grants.
  if (OwnedByUser(*host)) allowed |= AccessCheck::kReadControl | AccessCheck::kWriteDac;
  return Granted(DesiredAccess, allowed);
}

uint32_t vlmSecurityCheck::CheckSecurityDescriptor(const Bytes& Descriptor, uint32_t DesiredAccess,
                                                   const std::string& UserName,
                                                   const std::string& /*Domain*/,
                                                   const std::string& /*Password*/) {
  const auto descriptor = SecurityDescriptor::FromBytes(Descriptor);
  if (!descriptor || !UserName.empty()) return 0;
  return AccessCheck::Check(*descriptor, Token(), DesiredAccess);
}

uint32_t vlmSecurityCheck::EffeciveRightsForSID(const Bytes& Descriptor, const Bytes& Sid,
                                                int32_t /*TrusteeType*/) {
  const auto descriptor = SecurityDescriptor::FromBytes(Descriptor);
  const auto sid = velmora::Sid::FromBytes(Sid);
  if (!descriptor || !sid) return 0;
  return AccessCheck::EffectiveRights(*descriptor, *sid);
}

}  // namespace velmora
