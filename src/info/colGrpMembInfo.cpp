/*
 * Fills the collection with the group names that Accounts returns for a user and sends every
 * failure through Fail, which records it and throws a VbError. INIT calls
 * GetGroupMembershipInformation, whose failures are already recorded and rethrown under that
 * routine's name. INIT passes those on unchanged so they are not wrapped twice, and it wraps any
 * other failure as coming from Init.
 */
#include "info/colGrpMembInfo.h"

#include "base/Subscript.h"
#include "base/VbError.h"

namespace velmora {

void colGrpMembInfo::INIT(const std::string& xi_strUserName, const std::string&, bool iWorkGroup) {
  try {
    GetGroupMembershipInformation(xi_strUserName, iWorkGroup);
  } catch (const VbError& failure) {
    if (failure.Source() == "colGrpMembInfo.GetGroupMembershipInformation") throw;
    Fail(failure, "colGrpMembInfo.Init");
  } catch (const std::exception& failure) {
    Fail(failure, "colGrpMembInfo.Init");
  }
}

// The groups come from the group database of this computer; a domain's groups only on a
// domain member.
void colGrpMembInfo::GetGroupMembershipInformation(const std::string& user, bool workGroup) {
  try {
    const std::vector<std::string> groups =
        workGroup ? accounts_.LocalGroups(user) : accounts_.DomainGroups(user);
    for (const std::string& group : groups) Add(group);
  } catch (const std::exception& failure) {
    Fail(failure, "colGrpMembInfo.GetGroupMembershipInformation");
  }
}

void colGrpMembInfo::Add(const std::string& name) {
  cGrpMemberInfo item;
  item.Init(name);
  items_.push_back(std::move(item));
}

const cGrpMemberInfo& colGrpMembInfo::Item(int32_t index) const {
  // Subscript receives index - 1, so Item(1) is the first group.
  return Subscript(items_, index - 1);
}

void colGrpMembInfo::Fail(const std::exception& failure, const std::string& routine) {
  const auto* vb = dynamic_cast<const VbError*>(&failure);
  // A VbError keeps its own number and description. Any other exception becomes InternalError with
  // its what() text.
  errorNumber_ = vb ? vb->Number() : vbErr::InternalError;
  errorDescription_ = vb ? vb->Description() : failure.what();
  errorRoutine_ = routine;
  throw VbError(errorNumber_, "Unexpected Error: " + errorDescription_, routine);
}

}  // namespace velmora
