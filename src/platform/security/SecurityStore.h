#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/HostFileSystem.h"
#include "platform/security/SecurityDescriptor.h"

namespace velmora {

// The security descriptors of registry keys. Wine's hive files keep none, so they live in a
// side file of the machine root ("velmora-security.txt": one line per key, the key's name, a
// tab and the descriptor in SDDL), written atomically under the registry's lock. A key without
// a line has Wine's runtime default.
class SecurityStore {
 public:
  explicit SecurityStore(std::string machineRoot, HostFileSystem& files = HostFileSystem::Host());

  // Owner and group Administrators; Administrators all key rights, Users read, both passed on
  // to sub-keys.
  static SecurityDescriptor WineDefault();

  // The key's own descriptor, else what the nearest key above it with one passes on, else
  // Wine's default.
  SecurityDescriptor Get(int32_t root, const std::string& path) const;
  // False when the lock cannot be taken, the side file cannot be read (it is never replaced
  // then: the other keys' lines would be lost) or not be written.
  bool Set(int32_t root, const std::string& path, const SecurityDescriptor& descriptor) const;
  // The paths (below `root`, without case) of the keys below `path` that have a descriptor of
  // their own: what a key passes on never reaches them.
  std::vector<std::string> OwnKeysBelow(int32_t root, const std::string& path) const;

  // The largest side file read.
  static constexpr uint64_t kMaxFileBytes = 64ull << 20;

 private:
  static std::string KeyName(int32_t root, const std::string& path);
  // What a key `depth` levels below a key with `above` receives.
  static SecurityDescriptor Inherited(const SecurityDescriptor& above, int depth);
  // The side file's lines by key name; nothing when it cannot be read.
  std::optional<std::map<std::string, std::string>> ReadLines() const;

  HostFileSystem& files_;
  std::string file_;
  std::string lock_;
};

}  // namespace velmora
