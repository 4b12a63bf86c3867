#pragma once

#include <memory>
#include <string>

#include "app/DiagnosticRun.h"
#include "platform/app/AppObjects.h"
#include "platform/host/Accounts.h"
#include "platform/host/Shares.h"
#include "platform/linux/CupsPrintSpooler.h"
#include "platform/linux/LinuxDesktop.h"
#include "platform/linux/LinuxHostAccounts.h"
#include "platform/linux/LinuxHostAdapters.h"
#include "platform/linux/LinuxHostNetwork.h"
#include "platform/linux/LinuxIcmp.h"
#include "platform/linux/LinuxPosixAccess.h"
#include "platform/linux/LinuxSamba.h"
#include "platform/linux/LinuxSettingsFiles.h"
#include "platform/linux/LinuxShell.h"
#include "platform/linux/LinuxSystemFacts.h"
#include "platform/machine/Machine.h"
#include "platform/machine/MachineNetworkDrives.h"
#include "platform/maker/GenComponent.h"
#include "platform/registry/WineRegistry.h"
#include "platform/security/HostFileSecurity.h"
#include "platform/security/SecurityStore.h"
#include "platform/security/privAdmin.h"
#include "platform/security/vlmSecurityCheck.h"
#include "products/ProbeServices.h"

namespace velmora {

// Everything the program works with on this host: the machine view with its application-wide
// objects (installed for the program's life) and the Linux services behind the tests.
class ProgramServices {
 public:
  explicit ProgramServices(const Machine::Environment& environment);
  ~ProgramServices();
  ProgramServices(const ProgramServices&) = delete;
  ProgramServices& operator=(const ProgramServices&) = delete;

  // False when the machine could not be made ready; nothing else is then usable.
  bool Ready() const { return prepareError_ == 0; }
  // Why not: the host's error number (ENOENT: a machine WINEPREFIX names is not there).
  int PrepareError() const { return prepareError_; }
  const std::string& Root() const { return machine_.Root(); }
  const DiagnosticRun::Services& Run() const { return *run_; }
  AppObjects& App() { return *app_; }

 private:
  Machine::Environment environment_;
  Machine machine_;
  int prepareError_ = 0;
  PathMap paths_;
  WineRegistry registry_;
  LinuxSystemFacts facts_;
  LinuxShell shell_;
  LinuxDesktop desktop_;
  LinuxIcmp icmp_;
  LinuxHostNetwork network_;
  LinuxHostAdapters adapters_;
  CupsPrintSpooler spooler_;
  LinuxSamba samba_;
  LinuxSettingsFiles settings_;
  Shares shares_;
  LinuxHostAccounts hostAccounts_;
  Accounts accounts_;
  SecurityStore store_;
  LinuxPosixAccess posix_;
  HostFileSecurity files_;
  vlmSecurityCheck security_;
  GenComponent karomatComponent_;
  GenComponent productsComponent_;
  MachineNetworkDrives drives_;
  std::unique_ptr<privAdmin> admin_;
  std::unique_ptr<AppObjects> app_;
  InformationTopics topics_;
  std::unique_ptr<DiagnosticRun::Services> run_;
  std::unique_ptr<ProbeServices> probes_;
};

}  // namespace velmora
