/*
 * Decides Windows-style access rights for files from a security descriptor. AccessToken lists a
 * user's and groups' SIDs, and MapGeneric turns generic bits into file-specific ones. Evaluate
 * walks the DACL in order, so the first entry that grants or denies a right decides it. Check
 * answers a token's request, and EffectiveRights gives what entries for one SID or Everyone grant.
 * LookupAccountName turns an account name into a SID from well-known names, the login, or host
 * user and group ids.
 */
#include "platform/security/AccessCheck.h"

#include <algorithm>

#include "base/TextCompare.h"

namespace velmora {
namespace {

constexpr uint32_t kGenericRead = 0x80000000;
constexpr uint32_t kGenericWrite = 0x40000000;
constexpr uint32_t kGenericExecute = 0x20000000;
constexpr uint32_t kGenericAll = 0x10000000;
constexpr uint32_t kFileRead = 0x120089;
constexpr uint32_t kFileWrite = 0x120116;
constexpr uint32_t kFileExecute = 0x1200A0;
constexpr uint32_t kFileAll = 0x1F01FF;

// Rights settled so far; a bit sits in at most one of the two masks.
struct Allowed {
  uint32_t granted = 0;
  uint32_t denied = 0;
};

// Walks the applicable entries in order: a right stays with the first entry that decides it.
template <class Applies>
Allowed Evaluate(const std::vector<Ace>& dacl, Applies applies, uint32_t alreadyGranted) {
  Allowed result{alreadyGranted, 0};
  for (const auto& ace : dacl) {
    // Inherit-only entries are skipped, and so are entries whose SID the predicate rejects.
    if ((ace.flags & Ace::kInheritOnly) || !applies(ace.sid)) continue;
    const uint32_t mask = AccessCheck::MapGeneric(ace.mask);
    if (ace.type == Ace::kDeny) {
      // A deny cannot remove a right already granted, nor an allow one already denied: deny read,
      // then allow read and write, grants only write.
      result.denied |= mask & ~result.granted;
    } else {
      result.granted |= mask & ~result.denied;
    }
  }
  return result;
}

}  // namespace

bool AccessToken::Contains(const Sid& sid) const {
  return user == sid || std::find(groups.begin(), groups.end(), sid) != groups.end();
}

AccessToken AccessToken::MachineUser(bool ownsMachineRoot) {
  // Each token has the Wine user with Everyone, Authenticated Users and Users; Administrators is
  // added only for the owner of the machine root.
  AccessToken token{sids::WineUser(),
                    {sids::Everyone(), sids::AuthenticatedUsers(), sids::Users()}};
  if (ownsMachineRoot) token.groups.push_back(sids::Administrators());
  return token;
}

uint32_t AccessCheck::FileRightsOf(uint8_t bits) {
  uint32_t rights = 0;
  // Unix-style permission bits: 4 read, 2 write, 1 execute, so 6 gives read and write rights.
  if (bits & 4) rights |= kFileRead;
  if (bits & 2) rights |= kFileWrite;
  if (bits & 1) rights |= kFileExecute;
  return rights;
}

uint32_t AccessCheck::MapGeneric(uint32_t mask) {
  // Generic bits are removed and replaced by their file-specific sets; all other bits pass
  // through.
  uint32_t mapped = mask & ~(kGenericRead | kGenericWrite | kGenericExecute | kGenericAll);
  if (mask & kGenericRead) mapped |= kFileRead;
  if (mask & kGenericWrite) mapped |= kFileWrite;
  if (mask & kGenericExecute) mapped |= kFileExecute;
  if (mask & kGenericAll) mapped |= kFileAll;
  return mapped;
}

uint32_t AccessCheck::Check(const SecurityDescriptor& descriptor, const AccessToken& token,
                            uint32_t desired) {
  const bool maximum = (desired & kMaximumAllowed) != 0;
  const uint32_t wanted = MapGeneric(desired & ~kMaximumAllowed);
  // A null DACL denies nothing: the request is granted as asked, and MAXIMUM_ALLOWED adds all file
  // rights.
  if (!descriptor.dacl) return maximum ? kFileAll | wanted : wanted;
  // Read-control and write-DAC are granted to the owner before the DACL is walked, so no deny
  // entry can remove them.
  const uint32_t ownerRights =
      descriptor.owner && token.Contains(*descriptor.owner) ? kReadControl | kWriteDac : 0;
  const Allowed allowed = Evaluate(
      *descriptor.dacl, [&](const Sid& sid) { return token.Contains(sid); }, ownerRights);
  // Any wanted right not granted fails the whole request with 0; otherwise the request is
  // returned, or with MAXIMUM_ALLOWED everything granted.
  if ((wanted & ~allowed.granted) != 0) return 0;
  return maximum ? allowed.granted : wanted;
}

uint32_t AccessCheck::EffectiveRights(const SecurityDescriptor& descriptor, const Sid& sid) {
  // Only entries for this SID or Everyone count; groups the SID belongs to do not.
  if (!descriptor.dacl) return kAllRights;
  const Sid everyone = sids::Everyone();
  return Evaluate(
             *descriptor.dacl, [&](const Sid& entry) { return entry == sid || entry == everyone; },
             0)
      .granted;
}

std::optional<Sid> AccessCheck::LookupAccountName(std::string_view name, std::string_view login,
                                                  const HostAccounts& accounts) {
  const struct {
    const char* english;
    const char* german;
    Sid (*sid)();
  } kWellKnown[] = {
      {"Everyone", "Jeder", sids::Everyone},
      {"Administrators", "Administratoren", sids::Administrators},
      {"Users", "Benutzer", sids::Users},
      {"Authenticated Users", "Authentifizierte Benutzer", sids::AuthenticatedUsers},
      {"SYSTEM", "SYSTEM", sids::LocalSystem},
  };
  // "BUILTIN\Users" and "NT AUTHORITY\SYSTEM" name the same accounts as their last part.
  const size_t slash = name.rfind('\\');
  // Only the part after the last backslash is matched, case-folded, against both listed spellings.
  const std::string_view account = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::string wanted = FoldCase(account);
  for (const auto& known : kWellKnown) {
    if (wanted == FoldCase(known.english) || wanted == FoldCase(known.german)) {
      return known.sid();
    }
  }
  // The login maps to the Wine user before host accounts are asked, and a user id wins over a
  // group id of the same name.
  if (!login.empty() && wanted == FoldCase(login)) return sids::WineUser();
  // Other host accounts as Samba names Unix users and groups.
  const std::string host(account);
  if (const auto user = accounts.UserId(host)) return Sid::HostUser(*user);
  if (const auto group = accounts.GroupId(host)) return Sid::HostGroup(*group);
  return {};
}

}  // namespace velmora
