#include "FuzzSetup.h"

#include "base/modErrorService.h"

namespace velmora::fuzz {

void SilenceErrorLog() {
  auto environment = modErrorService::DefaultEnvironment();
  environment.ProgramFile = [] { return std::string("/dev/null/fuzz"); };
  environment.FallbackFolder = [] { return std::string("/dev/null"); };
  modErrorService::Reset(std::move(environment));
}

}  // namespace velmora::fuzz
