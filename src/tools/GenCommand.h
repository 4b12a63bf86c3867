#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/maker/GenComponent.h"

namespace velmora {

// "VelmoraMachine gen": the general component's values for fixtures and support.
//   gen id                       the computer ID of this machine
//   gen encrypt TEXT             TEXT enciphered with the component's key (Base64)
//   gen decrypt TEXT             the plain text
//   gen field STRUCTURE NAME     the field's value
//   gen field STRUCTURE NAME V   the structure with the field set to V
class GenCommand {
 public:
  explicit GenCommand(const GenComponent& component) : component_(component) {}
  int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) const;

 private:
  const GenComponent& component_;
};

}  // namespace velmora
