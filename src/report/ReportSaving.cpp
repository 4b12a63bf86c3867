/*
 * Asks for a save location in a dialog that starts from vlmFileSysDialogs::kLast. It then makes
 * the chosen folder if needed and writes the report through the PathMap's file layer after
 * converting it from UTF-8 to ANSI. Any failure is shown in a German message box.
 */
#include "report/ReportSaving.h"

#include <cerrno>

#include "codec/CodePage.h"
#include "platform/files/GermanErrorText.h"
#include "platform/host/Ui.h"
#include "report/ReportText.h"
#include "report/vlmFileSysDialogs.h"

namespace velmora {

bool ReportSaving::AskAndSave(const std::string& reportText) const {
  vlmFileSysDialogs dialogs(paths_, programFolder_);
  std::string folder = vlmFileSysDialogs::kLast;
  int32_t readOnly = 0;
  std::string path;
  if (!dialogs.ShowSave("Save Protocol", ReportText::ProposedFileName(), "*.txt", folder, 0,
                        readOnly, 0, path)) {
    return false;
  }
  const std::optional<std::string> host = paths_.ToHost(path);
  // A path with no host form counts as ENOENT, so the box still names a reason.
  int error = host ? 0 : ENOENT;
  // A folder typed into the dialog that does not exist yet is made.
  if (error == 0) error = paths_.Files().MakeFolders(host->substr(0, host->rfind('/')));
  // Each step runs only while error is 0, so the first failing step's code is the one shown.
  if (error == 0) error = paths_.Files().WriteNamedData(*host, CodePage::Utf8ToAnsi(reportText));
  if (error != 0) {
    Ui::Get().MessageBox(
        "Das Protokoll konnte nicht gespeichert werden: " + GermanErrorText::ForHost(error), "",
        Ui::Buttons::Ok, Ui::Icon::Critical);
  }
  return error == 0;
}

}  // namespace velmora
