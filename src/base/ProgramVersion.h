#pragma once

#include <string>

namespace velmora {

// This program's version from the build: major.minor.revision ("1.0.0").
std::string ProgramVersion();

}  // namespace velmora
