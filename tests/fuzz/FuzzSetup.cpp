#include "FuzzSetup.h"

#include "base/modErrorService.h"
#include "platform/linux/LinuxProcess.h"

namespace velmora::fuzz {

void SilenceErrorLog() {
  auto environment = modErrorService::DefaultEnvironment();
  environment.ProgramFile = [] { return std::string("/dev/null/fuzz"); };
  environment.FallbackFolder = [] { return std::string("/dev/null"); };
  modErrorService::Reset(std::move(environment));
}

}  // namespace velmora::fuzz

// libFuzzer calls this once before the first input: the host's answers about this process.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  velmora::LinuxProcess::InstallForThisProgram();
  return 0;
}
