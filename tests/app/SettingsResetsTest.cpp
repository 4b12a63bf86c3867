/*
 * Tests SettingsResets, which resets three kinds of stored state: the printlist printer settings
 * of two products, the TAV "SetupFinished" flag, and the saved login. The first two ask for
 * confirmation through ScriptedUi; when no answer is queued, the question counts as cancelled and
 * nothing is touched. A failing disk makes the registry writes fail, so the error texts can be
 * checked. AppObjects is installed for each test and removed afterwards, so no test leaves the
 * global object behind.
 */
#include "maintenance/SettingsResets.h"

#include <gtest/gtest.h>

#include "fixtures/TestMachine.h"
#include "support/ErrorLogSandbox.h"
#include "support/ScriptedUi.h"

namespace velmora {
namespace {

using Operation = testing::FailingFileSystem::Operation;

class SettingsResetsTest : public ::testing::Test {
 protected:
  SettingsResetsTest() { AppObjects::Install(&app_); }
  ~SettingsResetsTest() override { AppObjects::Install(nullptr); }

  std::optional<std::string> Read(int32_t root, const std::string& key, const std::string& name) {
    return machine_.Read(root, key, name);
  }

  testing::ErrorLogSandbox sandbox_;
  testing::TestMachine machine_;
  AppObjects app_{
      {machine_.Registry(), machine_.Paths(), "C:\\Programme\\VelmoraST", "C:\\Temp", ","}};
  testing::ScriptedUi ui_;
  SettingsResets resets_{app_};
  // Every failure message of the printer and TAV resets ends with this hint.
  const std::string permission_ =
      "\r\n\r\nEventuell fehlt Ihnen die Berechtigung dazu. Bitte wenden Sie sich an Ihren "
      "Administrator oder unseren Support.";
};

// Both trees go; a second run finds them gone and says so.
TEST_F(SettingsResetsTest, ThePrintListPrintersTwice) {
  // One tree sits under the local machine with a subkey, the other under the current user, so both
  // roots are covered.
  machine_.Text(hkey::LocalMachine, "Software\\Velmora\\Sortiva\\PrintListPrinterSettings\\Liste",
                "Rechnung", "HP");
  machine_.Text(hkey::CurrentUser, "Software\\Velmora\\Layoria\\PrintListPrinterSettings",
                "Etikett", "Zebra");
  // The first run deletes both trees and reports success for each product. In the second run the
  // trees are already gone, and this is reported as two failures with the permission hint, not as
  // success.
  for (int run = 0; run < 2; ++run) {
    ui_.AnswerMessage(Ui::Answer::Ok);
    resets_.PrintlistPrinterSettingsReset();
  }
  // The whole settings key is gone, not only the value below "Liste"; a missing key reads as no
  // value.
  EXPECT_FALSE(
      Read(hkey::LocalMachine, "Software\\Velmora\\Sortiva\\PrintListPrinterSettings", ""));
  EXPECT_EQ(
      ui_.Messages(),
      (std::vector<std::string>{
          "VelmoraST|Sind Sie sicher, dass Sie die gespeicherten Drucker-Einstellungen "
          "zurücksetzen wollen?",
          "VelmoraST|Die gespeicherten Drucker-Einstellungen für den Velmora Sortiva wurden "
          "zurückgesetzt. ",
          "VelmoraST|Die gespeicherten Drucker-Einstellungen für Velmora Layoria wurden "
          "zurückgesetzt. ",
          "VelmoraST|Sind Sie sicher, dass Sie die gespeicherten Drucker-Einstellungen "
          "zurücksetzen wollen?",
          "VelmoraST|Fehler beim zurücksetzen der gespeicherten Drucker-Einstellungen des Velmora "
          "Sortiva. " +
              permission_,
          "VelmoraST|Fehler beim zurücksetzen der gespeicherten Drucker-Einstellungen von Velmora "
          "Layoria. " +
              permission_}));
  // Cancelled: not a key touched.
  machine_.Text(hkey::CurrentUser, "Software\\Velmora\\Layoria\\PrintListPrinterSettings",
                "Etikett", "Zebra");
  // No answer is queued, so the question is declined and the Layoria value stays.
  resets_.PrintlistPrinterSettingsReset();
  EXPECT_EQ(
      Read(hkey::CurrentUser, "Software\\Velmora\\Layoria\\PrintListPrinterSettings", "Etikett"),
      "Zebra");
}

TEST_F(SettingsResetsTest, TheOnlineBrowsersSetup) {
  machine_.Text(hkey::CurrentUser, "Software\\Velmora\\TAV", "SetupFinished", "1");
  // No answer is queued, so the flag keeps "1".
  resets_.TAVSetupFinishedReset();  // cancelled
  EXPECT_EQ(Read(hkey::CurrentUser, "Software\\Velmora\\TAV", "SetupFinished"), "1");
  ui_.AnswerMessage(Ui::Answer::Ok);
  resets_.TAVSetupFinishedReset();
  // The reset writes "0" rather than deleting the value.
  EXPECT_EQ(Read(hkey::CurrentUser, "Software\\Velmora\\TAV", "SetupFinished"), "0");
  EXPECT_EQ(ui_.Messages().back(),
            "VelmoraST|Der \"SetupFinished\"-Eintrag für den Velmora TAV wurde zurückgesetzt. ");

  // A refused write (read-only disk) is reported with the permission hint. The disk is healed
  // before any later write.
  machine_.Disk().Fail(Operation::ReplaceWith, EROFS);
  ui_.AnswerMessage(Ui::Answer::Ok);
  resets_.TAVSetupFinishedReset();
  machine_.Disk().Heal();
  EXPECT_EQ(ui_.Messages().back(),
            "VelmoraST|Fehler beim Zurücksetzen des \"SetupFinished\"-Eintrags. " + permission_);
}

// No question; the answer tells whether the write worked.
TEST_F(SettingsResetsTest, TheStoredLogin) {
  // The reset writes an empty text instead of deleting the value, and it tells the user to restart
  // the product to check the change.
  machine_.Text(hkey::LocalMachine, "Software\\Velmora\\Sortiva", "SavedLogin", "anna:geheim");
  resets_.ResetSavedLogin();
  EXPECT_EQ(Read(hkey::LocalMachine, "Software\\Velmora\\Sortiva", "SavedLogin"), "");
  EXPECT_EQ(ui_.Messages(),
            (std::vector<std::string>{"Änderung durchgeführt|Bitte starten Sie den Sortiva um "
                                      "zu überprüfen, ob die Änderung erfolgreich war."}));

  machine_.Text(hkey::LocalMachine, "Software\\Velmora\\Sortiva", "SavedLogin", "anna:geheim");
  // On a full disk the message names the reason after the colon, and the stored login stays as it
  // was.
  machine_.Disk().Fail(Operation::ReplaceWith, ENOSPC);
  resets_.ResetSavedLogin();
  machine_.Disk().Heal();
  EXPECT_TRUE(ui_.Messages().back().starts_with(
      "Änderung fehlgeschlagen|Die Änderung konnte nicht gespeichert werden: "))
      << ui_.Messages().back();
  EXPECT_EQ(Read(hkey::LocalMachine, "Software\\Velmora\\Sortiva", "SavedLogin"), "anna:geheim");
}

}  // namespace
}  // namespace velmora
