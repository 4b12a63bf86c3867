#include "support/RealHost.h"

#include "platform/linux/CupsPrintSpooler.h"
#include "platform/linux/LinuxHostAccounts.h"
#include "platform/linux/LinuxHostAdapters.h"
#include "platform/linux/LinuxHostNetwork.h"
#include "platform/linux/LinuxIcmp.h"
#include "platform/linux/LinuxPosixAccess.h"
#include "platform/linux/LinuxSystemFacts.h"

namespace velmora::testing {

std::unique_ptr<HostIcmp> RealHost::Icmp() {
  return std::make_unique<LinuxIcmp>();
}

std::unique_ptr<HostIcmp> RealHost::RawIcmp() {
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

std::unique_ptr<PosixAccess> RealHost::Posix() {
  return std::make_unique<LinuxPosixAccess>();
}

std::unique_ptr<PrintSpooler> RealHost::Spooler(const std::string& socket) {
  return std::make_unique<CupsPrintSpooler>(socket);
}

}  // namespace velmora::testing
