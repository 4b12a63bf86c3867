/*
 * Fetches the remote-maintenance module and starts it. Run shows a waiting caption and calls
 * SignedDownload with the tool settings' server and public key. It then starts the program, offers
 * a browser download when the transfer failed, or reports why the module was refused. Start places
 * and launches the program through the shell in the host folder that ModulePath maps to. After the
 * guarded part, Run puts back the caption and the default cursor.
 */
#include "maintenance/RemoteAccess.h"

#include "base/Guard.h"
#include "net/SignedDownload.h"
#include "platform/host/Ui.h"
#include "platform/machine/ToolSettings.h"
#include "platform/machine/vlmSysInfo.h"

namespace velmora {
namespace {

constexpr const char* kComponent = "formMain";
constexpr const char* kNoShell = "Programme können auf diesem System nicht gestartet werden.";

}  // namespace

std::string RemoteAccess::ModulePath() {
  vlmRegistry registry(services_.app.MachineRegistry());
  RegistryArgs args;
  args.MainKey = hkey::CurrentUser;
  args.KeyPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  args.WriteBack = 0;
  // AppData comes from the user's shell folders; when it is missing, the profile's roaming folder
  // is built from the computer user's name.
  std::string data = registry.Value("AppData", "", args);
  if (data.empty()) {
    vlmSysInfo info(services_.facts, services_.app.MachineRegistry(), services_.app.Paths());
    data = "C:\\users\\" + info.ComputerUser() + "\\AppData\\Roaming";
  }
  // The result is the AppData folder, then "\VelmoraST\", then the module's file name.
  return data + "\\VelmoraST\\" + kModule;
}

void RemoteAccess::Run(const std::string& caption) {
  Guard guard(kComponent, "RemoteAccess");
  Ui& ui = Ui::Get();
  ui.SetMainCaption("Download, bitte warten ...");
  ui.RepaintMain();
  guard.Do([&] {
    vlmRegistry registry(services_.app.MachineRegistry());
    const ToolSettings settings(registry);
    const SignedDownload::Result result =
        SignedDownload::Fetch(services_.http, settings.ServiceServer(), kModule,
                              settings.DownloadPublicKey(), [this] { services_.progress.Reset(); });
    // There are three outcomes: a verified program is started, a failed transfer gets the browser
    // offer, and any other refusal shows its reason.
    if (result.program) {
      Start(*result.program);
    } else if (result.downloadFailed) {
      OfferBrowser(SignedDownload::Url(settings.ServiceServer(), kModule));
    } else {
      ui.MessageBox("Das Fernwartungs-Modul wird nicht gestartet: " + result.problem, "",
                    Ui::Buttons::Ok, Ui::Icon::Critical);
    }
  });
  ui.SetMainCaption(caption);
  ui.SetCursor(Ui::Cursor::Default);
}

void RemoteAccess::Start(const std::string& program) {
  Ui& ui = Ui::Get();
  const std::string place = ModulePath();
  const auto host = services_.app.Paths().ToHost(place);
  // The first failure that applies wins: no shell, then a folder without a host path, then the
  // shell's own answer. An empty text means the module was started.
  const std::string failure = !services_.shell ? kNoShell
                              : !host          ? "Der Ordner " + place + " ist nicht erreichbar."
                                               : services_.shell->InstallAndStart(*host, program);
  if (!failure.empty()) {
    ui.MessageBox("Das Fernwartungs-Modul konnte nicht gestartet werden: " + failure, "",
                  Ui::Buttons::Ok, Ui::Icon::Critical);
    return;
  }
  ui.MessageBox(
      "Das Ferwartungs-Modul wurde gestartet. Bitte geben Sie die von der Velmora Hotline "
      "genannte Nummer ein.");
}

void RemoteAccess::OfferBrowser(const std::string& url) {
  Ui& ui = Ui::Get();
  if (ui.MessageBox("Während des Downloads ist ein Fehler aufgetreten. Soll der Download über "
                    "den Standard-Browser Ihres PCs versucht werden?",
                    "", Ui::Buttons::YesNo) != Ui::Answer::Yes) {
    return;
  }
  // Without a shell, the browser cannot be opened either, and kNoShell is shown.
  const std::string failure = services_.shell ? services_.shell->OpenAddress(url) : kNoShell;
  if (!failure.empty()) {
    ui.MessageBox("Der Browser konnte nicht geöffnet werden: " + failure, "", Ui::Buttons::Ok,
                  Ui::Icon::Critical);
  }
}

}  // namespace velmora
