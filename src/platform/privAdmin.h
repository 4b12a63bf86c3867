#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/SecurityDescriptor.h"
#include "platform/SecurityStore.h"

namespace velmora {

// Rights administration: grants an account rights on a registry key (in the security store)
// or on a file or folder (as a POSIX access list entry), and the texts of share errors.
class privAdmin {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  privAdmin(Registry& registry, const PathMap& paths, const SecurityStore& store,
            std::string login);

  bool SetRegAccess(const std::string& UserName, int32_t MainKey, const std::string& KeyPath,
                    uint32_t Mask);
  // The grant becomes the account's POSIX access list entry (and, for a folder, its default
  // entry); false where the file system cannot hold access lists or the account has no POSIX
  // counterpart (only host users and groups and Everyone have one).
  bool SetFileAccess(const std::string& UserName, const std::string& Path, uint32_t Mask);
  void EnsureRegRights() {}

  // The old entries except the account's, then two allow entries for it: inherit-only for
  // objects below, and container-inherit for the object itself. Nothing for a missing or
  // empty list.
  static std::optional<std::vector<Ace>> GrantedList(const std::optional<std::vector<Ace>>& old,
                                                     const Sid& sid, uint32_t mask);
  static std::string ShareError(int32_t Code, const std::string& ServerName);
  // The older family's 42-byte share record, with the given addresses of remark and path.
  static Bytes ShareInfo50(const std::string& ShareName, const std::string& Password,
                           uint32_t remarkAddress, uint32_t pathAddress);

 private:
  Registry& registry_;
  const PathMap& paths_;
  const SecurityStore& store_;
  std::string login_;
};

}  // namespace velmora
