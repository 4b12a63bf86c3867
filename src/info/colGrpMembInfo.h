#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "info/cGrpMemberInfo.h"
#include "platform/host/Accounts.h"

namespace velmora {

// The groups of a user: the local groups of this computer in a workgroup, the domain's groups
// on a domain member. A failure is kept (number, description, routine) and raised again as
// "Unexpected Error: " with the routine as source.
class colGrpMembInfo {
 public:
  explicit colGrpMembInfo(const Accounts& accounts) : accounts_(accounts) {}

  void INIT(const std::string& xi_strUserName, const std::string& xi_strPdcName, bool iWorkGroup);
  void Add(const std::string& name);
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // 1-based.
  const cGrpMemberInfo& Item(int32_t index) const;
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  int32_t ErrorNumber() const { return errorNumber_; }
  const std::string& ErrorDescription() const { return errorDescription_; }
  const std::string& ErrorRoutine() const { return errorRoutine_; }

 private:
  void GetGroupMembershipInformation(const std::string& user, bool workGroup);
  [[noreturn]] void Fail(const std::exception& failure, const std::string& routine);

  const Accounts& accounts_;
  std::vector<cGrpMemberInfo> items_;
  int32_t errorNumber_ = 0;
  std::string errorDescription_;
  std::string errorRoutine_;
};

}  // namespace velmora
