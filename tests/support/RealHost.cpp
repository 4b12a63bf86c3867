/*
 * Builds each host service as a new Linux or CUPS implementation owned by the caller; nothing is
 * cached, so every call returns a separate object and two calls never share state through this
 * class.
 */
#include "support/RealHost.h"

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

namespace velmora::testing {

std::unique_ptr<HostIcmp> RealHost::Icmp() {
  return std::make_unique<LinuxIcmp>();
}

std::unique_ptr<HostIcmp> RealHost::RawIcmp() {
  // The same class as Icmp, told to use a raw socket instead of its default kind.
  return std::make_unique<LinuxIcmp>(LinuxIcmp::SocketKind::Raw);
}

std::unique_ptr<HostNetwork> RealHost::Network() {
  return std::make_unique<LinuxHostNetwork>();
}

std::unique_ptr<HostAdapters> RealHost::Adapters() {
  return std::make_unique<LinuxHostAdapters>();
}

std::unique_ptr<HostAccounts> RealHost::Accounts() {
  return std::make_unique<LinuxHostAccounts>();
}

std::unique_ptr<SystemFacts> RealHost::Facts() {
  return std::make_unique<LinuxSystemFacts>();
}

std::unique_ptr<HostDesktop> RealHost::Desktop(const std::string& display) {
  // The display string is handed to LinuxDesktop unchanged.
  return std::make_unique<LinuxDesktop>(display);
}

std::unique_ptr<HostShell> RealHost::Shell() {
  return std::make_unique<LinuxShell>();
}

std::unique_ptr<PosixAccess> RealHost::Posix() {
  return std::make_unique<LinuxPosixAccess>();
}

std::unique_ptr<HostSamba> RealHost::Samba(const std::string& settingsFile) {
  return std::make_unique<LinuxSamba>(settingsFile);
}

std::unique_ptr<HostSettingsFiles> RealHost::SettingsFiles(const std::string& folder) {
  // The paths are made by appending to `folder`, so a folder given with a trailing slash yields a
  // doubled slash in each path.
  return std::make_unique<LinuxSettingsFiles>(LinuxSettingsFiles::Paths{
      folder + "/smb.conf", folder + "/krb5.conf", folder + "/sssd.conf"});
}

std::unique_ptr<PrintSpooler> RealHost::Spooler(const std::string& socket) {
  // The socket path is handed over as given.
  return std::make_unique<CupsPrintSpooler>(socket);
}

}  // namespace velmora::testing
