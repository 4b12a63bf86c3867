/*
 * Builds every host service once and wires the services into the objects that the diagnostic run
 * and the product probes use. Members are constructed in their declared order, so each entry in
 * the initializer list refers only to members declared before it. The body then installs the
 * application objects, builds the run's services, the privileged admin and the probes, and feeds
 * the probes back into the run. The run and probe structs hold references to these members, so
 * they are valid only while this object lives.
 */
#include "app/ProgramServices.h"

#include <filesystem>

#include "base/ThisProcess.h"
#include "db/ProgIds.h"
#include "net/ProxyConfig.h"
#include "platform/linux/LinuxNetworkMounts.h"
#include "platform/machine/MachineSettings.h"
#include "platform/machine/vlmSysInfo.h"
#include "products/ProductTopics.h"

namespace velmora {

// machine_ is built from the copied environment_, declared before it. Prepare runs in the
// initializer, before the path map, registry and stores are built on the machine's root, and its
// error number is kept for Ready.
ProgramServices::ProgramServices(const Machine::Environment& environment)
    : environment_(environment),
      machine_(Machine::ChooseRoot(environment_), environment_.login),
      prepareError_(machine_.Prepare(RegionalSettings::FromHost(), ProgIds::Registrations(),
                                     !Machine::Named(environment_))),
      paths_(machine_.Root()),
      registry_(machine_.Root()),
      shares_(paths_, samba_, settings_),
      accounts_(hostAccounts_, settings_),
      store_(machine_.Root()),
      files_(posix_, hostAccounts_),
      security_(registry_, paths_, store_, files_, machine_.Root()),
      karomatComponent_(GenComponent::Edition::Karomat, registry_, facts_, machine_.Root()),
      productsComponent_(GenComponent::Edition::Products, registry_, facts_, machine_.Root()),
      drives_(machine_.Root(), LinuxNetworkMounts::Read) {
  // This is the folder of the running program, handed to AppObjects as a Windows path, or as
  // "C:\\" when the path map has no Windows form for it.
  const std::string folder =
      std::filesystem::path(ThisProcess::ProgramPath()).parent_path().string();
  vlmSysInfo info(facts_, registry_, paths_);
  const std::string temp = info.WindowsTempPath(false);
  app_ = std::make_unique<AppObjects>(
      AppObjects::Machine{registry_, paths_, paths_.ToWindows(folder).value_or("C:\\"), temp,
                          MachineSettings::Regional(registry_).decimal});
  // From here the application-wide objects are reachable through AppObjects; the destructor
  // uninstalls them before any member is destroyed.
  AppObjects::Install(app_.get());
  // Reads the proxy afresh from the registry and the environment each time it is called; the
  // tests, the submission and the probes share it.
  const auto proxy = [this] { return ProxyConfig::FromMachine(registry_, environment_.Variable); };
  run_ = std::make_unique<DiagnosticRun::Services>(
      DiagnosticRun::Services{.tests = {.app = *app_,
                                        .security = security_,
                                        .icmp = icmp_,
                                        .network = network_,
                                        .spooler = spooler_,
                                        .proxy = proxy,
                                        .systemDirectory = info.WindowsSystemDirectory()},
                              .information = {.app = *app_,
                                              .facts = facts_,
                                              .icmp = icmp_,
                                              .adapters = adapters_,
                                              .shares = shares_,
                                              .accounts = accounts_,
                                              .variable = environment_.Variable,
                                              .topics = &topics_},
                              .submission = {.facts = facts_, .app = *app_, .proxy = proxy}});
  admin_ = std::make_unique<privAdmin>(registry_, paths_, store_, files_, shares_,
                                       environment_.login, modMain::LocalMachineName(facts_));
  // The probes take the run's information services, so run_ must exist first; its probes, shell
  // and desktop pointers are filled in afterwards.
  probes_ = std::make_unique<ProbeServices>(ProbeServices{.information = run_->information,
                                                          .karomatComponent = karomatComponent_,
                                                          .productsComponent = productsComponent_,
                                                          .proxy = proxy,
                                                          .drives = drives_,
                                                          .admin = admin_.get()});
  run_->probes = probes_.get();
  run_->shell = &shell_;
  run_->desktop = &desktop_;
  // The topics are filled last, once the probes they come from exist.
  ProductTopics::Fill(topics_, *probes_);
}

ProgramServices::~ProgramServices() {
  // Runs before the members are destroyed, so no installed pointer outlives app_.
  AppObjects::Install(nullptr);
}

}  // namespace velmora
