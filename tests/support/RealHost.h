#pragma once

#include <memory>
#include <string>

#include "platform/host/HostAccounts.h"
#include "platform/host/HostAdapters.h"
#include "platform/host/HostDesktop.h"
#include "platform/host/HostIcmp.h"
#include "platform/host/HostNetwork.h"
#include "platform/host/HostSamba.h"
#include "platform/host/HostSettingsFiles.h"
#include "platform/host/HostShell.h"
#include "platform/host/PrintSpooler.h"
#include "platform/host/SystemFacts.h"
#include "platform/security/PosixAccess.h"

namespace velmora::testing {

// This host's own services, for tests that run the program's classes against the machine they
// run on, as a user's machine would. Only the tests of the Linux implementations name those.
class RealHost {
 public:
  // Echo requests on whatever socket this process may open.
  static std::unique_ptr<HostIcmp> Icmp();
  // Echo requests on a raw socket (root, or inside a network namespace of the test's own).
  static std::unique_ptr<HostIcmp> RawIcmp();
  static std::unique_ptr<HostNetwork> Network();
  static std::unique_ptr<HostAdapters> Adapters();
  static std::unique_ptr<HostAccounts> Accounts();
  static std::unique_ptr<SystemFacts> Facts();
  static std::unique_ptr<PosixAccess> Posix();
  static std::unique_ptr<HostShell> Shell();
  // The X desktop of the display (":N").
  static std::unique_ptr<HostDesktop> Desktop(const std::string& display);
  // Samba's tools with the settings file `settingsFile`.
  static std::unique_ptr<HostSamba> Samba(const std::string& settingsFile);
  // The settings files smb.conf, krb5.conf and sssd.conf of `folder`.
  static std::unique_ptr<HostSettingsFiles> SettingsFiles(const std::string& folder);
  // The print spooler behind the scheduler socket `socket` (a path that need not exist).
  static std::unique_ptr<PrintSpooler> Spooler(const std::string& socket);
};

}  // namespace velmora::testing
