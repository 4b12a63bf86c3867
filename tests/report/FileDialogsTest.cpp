/*
 * Checks the dialogs that speak Windows paths against a scripted UI, on a test machine whose path
 * map converts between Windows and host paths. Each test scripts the UI's answer and calls
 * vlmFileSysDialogs or vlmFileBrowseDialog. It then checks both the Windows path that comes back
 * and the request the UI recorded: title, host folder, proposed name and filters.
 */
#include <gtest/gtest.h>

#include "fixtures/TestMachine.h"
#include "maintenance/vlmFileBrowseDialog.h"
#include "report/vlmFileSysDialogs.h"
#include "support/ErrorLogSandbox.h"
#include "support/ScriptedUi.h"

namespace velmora {
namespace {

// dialogs_ is declared after machine_ because it is built from machine_'s path map, and members
// are constructed in declaration order.
class FileDialogsTest : public ::testing::Test {
 protected:
  testing::ErrorLogSandbox sandbox_;
  testing::TestMachine machine_;
  testing::ScriptedUi ui_;
  vlmFileSysDialogs dialogs_{machine_.Paths(), "C:\\Programme\\VelmoraST"};
};

TEST_F(FileDialogsTest, AChosenFileComesBackAsAWindowsPath) {
  ui_.AnswerFile(machine_.Host("Daten/Liste.csv"));
  std::string folder = "C:\\Daten";
  // The dialog replaces kUseProperty as the read-only argument: after the call, readOnly is 0.
  int32_t readOnly = vlmFileSysDialogs::kUseProperty;
  std::string chosen;
  // The filter string alternates label and pattern, split at '|' and ending in '|'. It becomes the
  // two pairs checked below.
  EXPECT_TRUE(
      dialogs_.ShowOpen("", "Liste.csv", "Listen|*.csv|Alle|*.*|", folder, 0, readOnly, 0, chosen));
  EXPECT_EQ(chosen, "C:\\Daten\\Liste.csv");
  EXPECT_EQ(dialogs_.ReturnPath(), chosen);
  EXPECT_EQ(folder, "C:\\Daten");
  EXPECT_EQ(readOnly, 0);
  const Ui::FileDialog& shown = ui_.FileDialogs().at(0);
  EXPECT_FALSE(shown.save);
  EXPECT_EQ(shown.title, "C:\\Programme\\VelmoraST");  // the property's start value
  EXPECT_EQ(shown.folder, *machine_.Paths().ToHost("C:\\Daten"));
  EXPECT_EQ(shown.filters, (std::vector<std::pair<std::string, std::string>>{{"Listen", "*.csv"},
                                                                             {"Alle", "*.*"}}));

  // No 8.3 names here: the long path.
  dialogs_.ShortFileName = true;
  ui_.AnswerFile(machine_.Host("Lange Namen/Bericht vom Montag.txt"));
  // kLast as the folder opens the dialog in the path given at construction, as the second recorded
  // dialog shows.
  std::string last = vlmFileSysDialogs::kLast;
  // The 300-character proposed name reaches the UI cut to 254 characters. An empty filter string
  // becomes the single pair *.*.
  EXPECT_TRUE(dialogs_.ShowSave("Titel", std::string(300, 'n'), "", last, 0, readOnly, 0, chosen));
  EXPECT_EQ(chosen, "C:\\Lange Namen\\Bericht vom Montag.txt");
  EXPECT_EQ(ui_.FileDialogs().at(1).folder, *machine_.Paths().ToHost("C:\\Programme\\VelmoraST"));
  EXPECT_EQ(ui_.FileDialogs().at(1).fileName.size(), 254u);
  EXPECT_EQ(ui_.FileDialogs().at(1).filters,
            (std::vector<std::pair<std::string, std::string>>{{"*.*", "*.*"}}));
}

TEST_F(FileDialogsTest, CancellingChangesNothingAndMayBeLogged) {
  std::string chosen = "unverändert";
  std::string folder;
  int32_t readOnly = 0;
  // No answer is scripted, so the UI cancels. chosen keeps its value and ReturnPath is empty; with
  // CancelError still false, nothing is logged.
  EXPECT_FALSE(dialogs_.ShowSave("", "", "", folder, 0, readOnly, 0, chosen));
  EXPECT_EQ(chosen, "unverändert");
  EXPECT_EQ(dialogs_.ReturnPath(), "");
  EXPECT_TRUE(sandbox_.Entries().empty());
  // Show with kind 7 returns false and opens no dialog: the UI still holds only the one save
  // dialog.
  EXPECT_FALSE(dialogs_.Show(7, "", "", "", folder, 0, readOnly, 0, chosen));
  EXPECT_EQ(ui_.FileDialogs().size(), 1u);

  dialogs_.CancelError = true;
  EXPECT_FALSE(dialogs_.ShowOpen("", "", "", folder, 0, readOnly, 0, chosen));
  const auto entries = sandbox_.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_NE(entries[0].find("User interrupt occurred"), std::string::npos) << entries[0];
  EXPECT_NE(entries[0].find("Error No.\t0012"), std::string::npos) << entries[0];  // 18
}

// Without a preselection the picker opens in the folder of the drives: choosing a drive there
// gives its root, choosing that folder itself nothing, as a virtual folder gives.
TEST_F(FileDialogsTest, TheFolderPickerSpeaksWindowsPaths) {
  vlmFileBrowseDialog browse(machine_.Paths());
  const std::string drives = machine_.Paths().DevicesFolder();
  ui_.AnswerFolder(machine_.Host("Daten/Sortiva"));
  // The preselection reaches the picker as a host path, and the host folder that is answered comes
  // back as a Windows path.
  EXPECT_EQ(browse.ShowBrowseForFolder(0, "C:\\Daten", "Datenpfad", 65, 0, 0),
            "C:\\Daten\\Sortiva");
  EXPECT_EQ(browse.ShowBrowseForFolder(0, "", "Datenpfad", 65, 0, 0), "");
  ui_.AnswerFolder(drives + "/c:");
  EXPECT_EQ(browse.ShowBrowseForFolder(0, "", "Datenpfad", 65, 0, 0), "C:\\");
  // The drives folder itself, with or without a trailing slash, has no Windows path, so the result
  // is empty.
  for (const std::string& itself : {drives, drives + "/"}) {
    ui_.AnswerFolder(itself);
    EXPECT_EQ(browse.ShowBrowseForFolder(0, "", "Datenpfad", 65, 0, 0), "") << itself;
  }
  // Each request is recorded as title|start folder|root. The second call had no preselection, so
  // its start folder is empty.
  EXPECT_EQ(ui_.FolderPickers()[0],
            "Datenpfad|" + *machine_.Paths().ToHost("C:\\Daten") + "|" + drives);
  EXPECT_EQ(ui_.FolderPickers()[1], "Datenpfad||" + drives);
  EXPECT_EQ(drives, machine_.Root() + "/dosdevices");
}

}  // namespace
}  // namespace velmora
