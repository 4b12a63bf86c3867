/*
 * Declares the Linux implementation of HostAccounts, whose four overrides read the host's user and
 * group databases through the C library.
 */
#pragma once

#include "platform/host/HostAccounts.h"

namespace velmora {

// getpwnam, getgrnam, getgrouplist and getgrgid.
class LinuxHostAccounts : public HostAccounts {
 public:
  uint32_t CurrentUserId() const override;
  std::optional<uint32_t> UserId(const std::string& name) const override;
  std::optional<uint32_t> GroupId(const std::string& name) const override;
  std::vector<std::string> GroupNames(const std::string& user) const override;
};

}  // namespace velmora
