#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/security/SecurityDescriptor.h"

namespace velmora {

// The security descriptors of registry keys. Wine's hive files keep none, so they live in a
// side file of the machine root ("velmora-security.txt": one line per key, the key's name, a
// tab and the descriptor in SDDL), written atomically under the registry's lock. A key without
// a line has Wine's runtime default.
class SecurityStore {
 public:
  explicit SecurityStore(std::string machineRoot);

  // Owner and group Administrators; Administrators all key rights, Users read, both passed on
  // to sub-keys.
  static SecurityDescriptor WineDefault();

  SecurityDescriptor Get(int32_t root, const std::string& path) const;
  bool Set(int32_t root, const std::string& path, const SecurityDescriptor& descriptor) const;

 private:
  static std::string KeyName(int32_t root, const std::string& path);

  std::string file_;
  std::string lock_;
};

}  // namespace velmora
