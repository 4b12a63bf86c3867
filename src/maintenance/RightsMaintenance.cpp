#include "maintenance/RightsMaintenance.h"

#include "base/Guard.h"
#include "platform/host/Ui.h"
#include "platform/registry/Registry.h"
#include "platform/security/privAdmin.h"
#include "products/clsVLMSortiva.h"

namespace velmora {
namespace {

constexpr const char* kComponent = "formMain";
constexpr uint32_t kGenericAll = 0x10000000;

}  // namespace

void RightsMaintenance::EnableSVAccess(const std::string& caption) {
  Guard guard(kComponent, "EnableSVAccess");
  Ui& ui = Ui::Get();
  if (ui.MessageBox("Möchten Sie jetzt die Sicherheitseinstellungen des Sortiva-REGISTRY-Keys "
                    "anpassen?",
                    "", Ui::Buttons::YesNo) == Ui::Answer::Yes) {
    guard.Do([&] { RegistryRights(caption); });
  }
  if (ui.MessageBox("Möchten Sie jetzt die Sicherheitseinstellungen des Sortiva "
                    "SVData-VERZEICHNIS anpassen?",
                    "", Ui::Buttons::YesNo) != Ui::Answer::Yes) {
    return;
  }
  const bool share =
      ui.MessageBox("Möchten Sie das SVData-VERZEICHNIS im Netzwerk für 'Alle' freigeben?", "",
                    Ui::Buttons::YesNo) == Ui::Answer::Yes;
  std::string text;
  guard.Do([&] {
    if (probes_) text = clsVLMSortiva(*probes_).SetWorkingRightsPath(share);
  });
  ui.MessageBox(text);
}

// The platform's access tool cannot run here: the same right is granted in the machine's key
// security, with the flow the user knows from the download.
void RightsMaintenance::RegistryRights(const std::string& caption) {
  Guard guard(kComponent, "RegistryRights");
  Ui& ui = Ui::Get();
  ui.SetMainCaption("Download, bitte warten ...");
  ui.RepaintMain();
  std::string failure = "the rights service of the machine is not available";
  bool stored = false;
  guard.Do([&] {
    privAdmin* admin = probes_ ? probes_->admin : nullptr;
    if (admin) {
      stored = admin->SetRegAccess("Authenticated Users", hkey::LocalMachine, kMakerKey,
                                   kGenericAll, &failure);
    }
  });
  if (!stored) {
    ui.MessageBox(kNotStored + failure, "", Ui::Buttons::Ok, Ui::Icon::Exclamation);
  } else {
    // The grant is the machine's view; the hive file itself keeps its mode (widening it would
    // open all of HKEY_LOCAL_MACHINE to every local user).
    const std::string hive = app_.Paths().DevicesFolder() + "/../system.reg";
    if (!probes_->admin->WritableByAll(hive)) {
      ui.MessageBox(kStoredWithReadOnlyHive, "", Ui::Buttons::Ok, Ui::Icon::Information);
    }
  }
  ui.SetMainCaption(caption);
  ui.SetCursor(Ui::Cursor::Default);
}

}  // namespace velmora
