#pragma once

#include <string>

namespace velmora {

// One group the user belongs to.
class cGrpMemberInfo {
 public:
  void Init(std::string name) { name_ = std::move(name); }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace velmora
