/*
 * Returns the VELMORA_VERSION macro, which the build must define as text.
 */
#include "base/ProgramVersion.h"

namespace velmora {

std::string ProgramVersion() {
  return VELMORA_VERSION;
}

}  // namespace velmora
