#include "app/ProgramServices.h"

#include <filesystem>

#include "base/ThisProcess.h"
#include "net/ProxyConfig.h"
#include "platform/host/vlmSysInfo.h"
#include "platform/machine/MachineSettings.h"

namespace velmora {

ProgramServices::ProgramServices(const Machine::Environment& environment)
    : environment_(environment),
      machine_(Machine::ChooseRoot(environment_), environment_.login),
      ready_(machine_.EnsureCreated(RegionalSettings::FromHost())),
      paths_(machine_.Root()),
      registry_(machine_.Root()),
      shares_(paths_),
      accounts_(hostAccounts_),
      store_(machine_.Root()),
      files_(posix_, hostAccounts_),
      security_(registry_, paths_, store_, files_, machine_.Root()) {
  const std::string folder =
      std::filesystem::path(ThisProcess::ProgramPath()).parent_path().string();
  vlmSysInfo info(facts_, registry_, paths_);
  const std::string temp = info.WindowsTempPath(false);
  app_ = std::make_unique<AppObjects>(
      AppObjects::Machine{registry_, paths_, paths_.ToWindows(folder).value_or("C:\\"), temp,
                          MachineSettings::Regional(registry_).decimal});
  AppObjects::Install(app_.get());
  const auto proxy = [this] { return ProxyConfig::FromMachine(registry_, environment_.Variable); };
  run_ = std::make_unique<DiagnosticRun::Services>(DiagnosticRun::Services{
      {registry_, security_, icmp_, network_, spooler_, proxy, info.WindowsSystemDirectory(), {}},
      {registry_, facts_, icmp_, adapters_, shares_, accounts_, "", {}, environment_.Variable, {}},
      {facts_, registry_, proxy}});
}

ProgramServices::~ProgramServices() {
  AppObjects::Install(nullptr);
}

}  // namespace velmora
