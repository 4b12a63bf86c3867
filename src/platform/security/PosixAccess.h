#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// Owner, group and permission bits of a host file.
struct HostFileFacts {
  uint32_t owner = 0;
  uint32_t group = 0;
  uint32_t mode = 0;  // the permission bits, 0777 and above
  bool directory = false;
};

// One entry of a POSIX access list; `bits` are read 4, write 2, execute 1.
struct AclEntry {
  enum class Tag { Owner, User, OwningGroup, Group, Mask, Other };
  Tag tag = Tag::Other;
  uint32_t id = 0;  // the user or group of User and Group entries
  uint8_t bits = 0;
  bool operator==(const AclEntry&) const = default;
};
using AclEntries = std::vector<AclEntry>;

// The host's file permissions: owners, mode bits and POSIX access lists.
class PosixAccess {
 public:
  virtual ~PosixAccess() = default;

  virtual std::optional<HostFileFacts> Facts(const std::string& path) const = 0;
  // The bits (read 4, write 2, execute 1) this program may use on the file.
  virtual uint8_t Allowed(const std::string& path) const = 0;
  // False for file systems that keep no access lists (FAT, exFAT, ISO 9660).
  virtual bool KeepsAccessLists(const std::string& path) const = 0;
  // The file's access list (every file has one, made from its mode without extended entries),
  // or a folder's default list (nothing when it has none). Nothing when it cannot be read.
  virtual std::optional<AclEntries> AccessList(const std::string& path, bool defaults) const = 0;
  // Replaces the list; the mask is calculated when the entries hold none. An empty default
  // list removes the folder's default list.
  virtual bool SetAccessList(const std::string& path, bool defaults,
                             const AclEntries& entries) const = 0;
  virtual bool SetOwner(const std::string& path, uint32_t user, uint32_t group) const = 0;
};

}  // namespace velmora
