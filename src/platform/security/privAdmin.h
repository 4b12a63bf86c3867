#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.h"
#include "platform/files/PathMap.h"
#include "platform/host/Shares.h"
#include "platform/registry/Registry.h"
#include "platform/security/HostFileSecurity.h"
#include "platform/security/SecurityDescriptor.h"
#include "platform/security/SecurityStore.h"

namespace velmora {

// Shares and rights administration: creates and removes disk shares of this computer (Samba
// user shares), grants an account rights on a registry key (in the security store) or on a
// file or folder (as a POSIX access list entry).
class privAdmin {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  privAdmin(Registry& registry, const PathMap& paths, const SecurityStore& store,
            const HostFileSecurity& files, const Shares& shares, std::string login,
            std::string computerName);

  static constexpr const char* kDefaultRemark =
      "Automatic Share - inserted by a program that needs this ... please don't modify";

  // Replaces a share of the same name; name and path come back in upper case. Shares have no
  // passwords on this platform, so `Password` is not used. Another computer than this one
  // answers "not found".
  bool ShareAdd(const std::string& ServerName, std::string& Path, std::string& ShareName,
                const std::string& Password = "", const std::string& Remark = kDefaultRemark,
                std::string* ErrorDescription = nullptr);
  bool ShareDel(const std::string& ServerName, const std::string& ShareName,
                std::string* ErrorDescription = nullptr);

  // The grant is stored in the machine's key security and passed on to every sub-key, also to
  // one below with a descriptor of its own, which would not inherit it; why it was not in
  // `ErrorDescription`.
  bool SetRegAccess(const std::string& UserName, int32_t MainKey, const std::string& KeyPath,
                    uint32_t Mask, std::string* ErrorDescription = nullptr);
  // Whether every host user may write the host file (by its mode or its access list).
  bool WritableByAll(const std::string& hostPath) const;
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
  // The grant added to one key's own list.
  enum class Granted { Yes, No, NotWritten };
  Granted Grant(int32_t root, const std::string& path, const Sid& sid, uint32_t mask);
  bool PassOn(int32_t root, const std::string& path, const Sid& sid, uint32_t mask);
  static std::string ShareError(int32_t Code, const std::string& ServerName);
  // The older family's 42-byte share record, with the given addresses of remark and path.
  static Bytes ShareInfo50(const std::string& ShareName, const std::string& Password,
                           uint32_t remarkAddress, uint32_t pathAddress);

 private:
  bool IsThisComputer(const std::string& ServerName) const;
  bool Failed(int32_t code, const std::string& ServerName, std::string* ErrorDescription) const;

  Registry& registry_;
  const PathMap& paths_;
  const SecurityStore& store_;
  const HostFileSecurity& files_;
  const Shares& shares_;
  std::string login_;
  std::string computerName_;
};

}  // namespace velmora
