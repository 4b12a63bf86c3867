#pragma once

#include <string>

#include "maintenance/DownloadCaption.h"
#include "net/vlmHTTP.h"
#include "platform/app/AppObjects.h"
#include "platform/host/HostShell.h"
#include "platform/host/SystemFacts.h"

namespace velmora {

// Fetches the maker's remote-maintenance module and starts it, so that the hotline can help
// on this PC. The module runs only when its signature verifies.
class RemoteAccess {
 public:
  static constexpr const char* kModule = "remoteaccess.exe";

  struct Services {
    AppObjects& app;
    const SystemFacts& facts;
    vlmHTTP& http;  // the main window's, whose downloads its caption shows
    DownloadCaption& progress;
    HostShell* shell;  // nothing: programs cannot be started here
  };

  explicit RemoteAccess(Services services) : services_(services) {}

  // `caption` is the main window's, shown again at the end.
  void Run(const std::string& caption);
  // Where the module is kept: a folder of the tool's own in the user's data folder (a Windows
  // path of the machine; the profile's roaming data where the shell folders do not say).
  std::string ModulePath();

 private:
  void Start(const std::string& program);
  void OfferBrowser(const std::string& url);

  Services services_;
};

}  // namespace velmora
