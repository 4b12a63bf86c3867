#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// The host's user and group database.
class HostAccounts {
 public:
  virtual ~HostAccounts() = default;

  // The user this program acts as (its effective user).
  virtual uint32_t CurrentUserId() const = 0;
  virtual std::optional<uint32_t> UserId(const std::string& name) const = 0;
  virtual std::optional<uint32_t> GroupId(const std::string& name) const = 0;
  // The names of the groups the user belongs to, the primary group first; none for an
  // unknown user.
  virtual std::vector<std::string> GroupNames(const std::string& user) const = 0;
};

}  // namespace velmora
