/*
 * Resets three stored product settings in the registry from the main window. The print lists'
 * printer keys of two products are deleted and the TAV setup flag is set to "0", each after an
 * OK/Cancel question, while the saved login is emptied without one. Every registry call runs
 * inside the Guard's Do, and only its result picks the success or the failure message.
 */
#include "maintenance/SettingsResets.h"

#include "base/Guard.h"
#include "platform/host/Ui.h"
#include "platform/registry/vlmRegistry.h"

namespace velmora {
namespace {

constexpr const char* kComponent = "formMain";
// Starts with two line breaks, so the hint stands as its own paragraph below each failure text.
constexpr const char* kAskAdministrator =
    "\r\n\r\nEventuell fehlt Ihnen die Berechtigung dazu. Bitte wenden Sie sich an Ihren "
    "Administrator oder unseren Support.";

}  // namespace

void SettingsResets::PrintlistPrinterSettingsReset() {
  Guard guard(kComponent, "PrintlistPrinterSettingsReset");
  Ui& ui = Ui::Get();
  if (ui.MessageBox("Sind Sie sicher, dass Sie die gespeicherten Drucker-Einstellungen "
                    "zurücksetzen wollen?",
                    "", Ui::Buttons::OkCancel) != Ui::Answer::Ok) {
    return;
  }
  struct Tree {
    int32_t mainKey;
    const char* path;
    const char* done;
    const char* failed;
  };
  // Each product's key is deleted and reported on its own, so a failure on the first still lets
  // the second be tried; the two trees sit under different main keys.
  static constexpr Tree kTrees[] = {
      {hkey::LocalMachine, "Software\\Velmora\\Sortiva\\PrintListPrinterSettings",
       "Die gespeicherten Drucker-Einstellungen für den Velmora Sortiva wurden zurückgesetzt. ",
       "Fehler beim zurücksetzen der gespeicherten Drucker-Einstellungen des Velmora Sortiva. "},
      {hkey::CurrentUser, "Software\\Velmora\\Layoria\\PrintListPrinterSettings",
       "Die gespeicherten Drucker-Einstellungen für Velmora Layoria wurden zurückgesetzt. ",
       "Fehler beim zurücksetzen der gespeicherten Drucker-Einstellungen von Velmora Layoria. "}};
  for (const Tree& tree : kTrees) {
    vlmRegistry registry(app_.MachineRegistry());
    std::string path = tree.path;
    int32_t mainKey = tree.mainKey;
    // Stays false if the Do never completes the delete, which then leads to the failure message.
    bool deleted = false;
    guard.Do([&] { deleted = registry.KeyDelete(path, mainKey, true); });
    if (deleted) {
      ui.MessageBox(tree.done, "", Ui::Buttons::Ok, Ui::Icon::Information);
    } else {
      ui.MessageBox(std::string(tree.failed) + kAskAdministrator);
    }
  }
}

void SettingsResets::TAVSetupFinishedReset() {
  Guard guard(kComponent, "TAVSetupFinishedReset");
  Ui& ui = Ui::Get();
  if (ui.MessageBox("Sind Sie sicher, dass Sie den \"SetupFinished\"-Eintrag zurücksetzen wollen?",
                    "", Ui::Buttons::OkCancel) != Ui::Answer::Ok) {
    return;
  }
  vlmRegistry registry(app_.MachineRegistry());
  vlmRegistry::Args args;
  args.MainKey = hkey::CurrentUser;
  args.KeyPath = "Software\\Velmora\\TAV";
  bool written = false;
  // WriteText gives back an empty text on success and any other text as the reason.
  guard.Do([&] { written = registry.WriteText("SetupFinished", args, "0").empty(); });
  if (written) {
    ui.MessageBox("Der \"SetupFinished\"-Eintrag für den Velmora TAV wurde zurückgesetzt. ", "",
                  Ui::Buttons::Ok, Ui::Icon::Information);
  } else {
    ui.MessageBox(std::string("Fehler beim Zurücksetzen des \"SetupFinished\"-Eintrags. ") +
                      kAskAdministrator,
                  "", Ui::Buttons::Ok, Ui::Icon::Critical);
  }
}

// The Part answers "done" whatever the write gave; a write that failed is told as such.
void SettingsResets::ResetSavedLogin() {
  Guard guard(kComponent, "ResetSavedLogin");
  // Writes through the application's shared registry object, not a new one over the machine
  // registry as the other two resets do.
  vlmRegistry& registry = *app_.gRegistry;
  vlmRegistry::Args args;
  args.MainKey = hkey::LocalMachine;
  args.KeyPath = "Software\\Velmora\\Sortiva";
  // Kept as the reason when the Do does not get as far as assigning the write's result.
  std::string failure = "the value was not written";
  guard.Do([&] { failure = registry.WriteText("SavedLogin", args, ""); });
  if (failure.empty()) {
    Ui::Get().MessageBox(
        "Bitte starten Sie den Sortiva um zu überprüfen, ob die Änderung "
        "erfolgreich war.",
        "Änderung durchgeführt");
  } else {
    Ui::Get().MessageBox("Die Änderung konnte nicht gespeichert werden: " + failure,
                         "Änderung fehlgeschlagen", Ui::Buttons::Ok, Ui::Icon::Exclamation);
  }
}

}  // namespace velmora
