/*
 * Shows the host's open or save dialog behind calls with in-out parameters. Empty arguments fall
 * back to the object's own properties (title, file name, filter, folder), and the folder given as
 * kLast is swapped for the last folder stored for that dialog kind. A confirmed choice is mapped
 * back to a Windows path, trimmed into the return path, and its folder and read-only state are
 * returned to the caller. Anything else clears the return path, and a cancel raises a
 * user-interrupt error when CancelError is set.
 */
#include "report/vlmFileSysDialogs.h"

#include "base/Guard.h"
#include "base/Trim.h"
#include "base/VbError.h"
#include "platform/host/Ui.h"

namespace velmora {
namespace {

// The dialog's file-name buffer holds 255 characters with the closing zero.
constexpr size_t kMostNameCharacters = 254;
// Error number raised on a cancel when CancelError is set.
constexpr int32_t kUserInterrupt = 18;

// "Text|*.txt|Alle|*.*|": description and pattern in turn; a lone part is both.
std::vector<std::pair<std::string, std::string>> FilterPairs(const std::string& filter) {
  // "Text|*.txt|Alle|*.*|" splits into Text, *.txt, Alle, *.* (the trailing bar adds no empty
  // part), giving the pairs (Text, *.txt) and (Alle, *.*); "Text|*.txt|Alle" ends in (Alle, Alle);
  // an empty filter gives no pairs.
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < filter.size()) {
    // A missing bar is clamped to the end, so the last part runs to the end of the text.
    const size_t bar = std::min(filter.find('|', start), filter.size());
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (size_t i = 0; i < parts.size(); i += 2) {
    pairs.emplace_back(parts[i], i + 1 < parts.size() ? parts[i + 1] : parts[i]);
  }
  return pairs;
}

bool Flag(int32_t value, bool property) {
  // kUseProperty takes the object's property; any other nonzero value means true.
  return value == vlmFileSysDialogs::kUseProperty ? property : value != 0;
}

}  // namespace

vlmFileSysDialogs::vlmFileSysDialogs(const PathMap& paths, const std::string& programFolder)
    : DialogTitle(programFolder), InitDir(programFolder), paths_(paths) {}

void vlmFileSysDialogs::SetReturnPath(const std::string& value) {
  returnPath_ = std::string(Trim(value, " "));
}

bool vlmFileSysDialogs::ShowSave(const std::string& iDialogTitle, const std::string& iFileName,
                                 const std::string& iFilter, std::string& ioInitDir, int32_t iOwner,
                                 int32_t& ioReadOnly, int32_t iOldStyle, std::string& oFileName) {
  // The caller's variable is overwritten with the stored folder before the dialog opens.
  if (ioInitDir == kLast) ioInitDir = lastSaveFolder_;
  return Show(1, iDialogTitle, iFileName, iFilter, ioInitDir, iOwner, ioReadOnly, iOldStyle,
              oFileName);
}

bool vlmFileSysDialogs::ShowOpen(const std::string& iDialogTitle, const std::string& iFileName,
                                 const std::string& iFilter, std::string& ioInitDir, int32_t iOwner,
                                 int32_t& ioReadOnly, int32_t iOldStyle, std::string& oFileName) {
  if (ioInitDir == kLast) ioInitDir = lastOpenFolder_;
  return Show(0, iDialogTitle, iFileName, iFilter, ioInitDir, iOwner, ioReadOnly, iOldStyle,
              oFileName);
}

bool vlmFileSysDialogs::Show(int32_t iDialogType, const std::string& iDialogTitle,
                             const std::string& iFileName, const std::string& iFilter,
                             std::string& ioInitDir, [[maybe_unused]] int32_t iOwner,
                             int32_t& ioReadOnly, [[maybe_unused]] int32_t iOldStyle,
                             std::string& oFileName) {
  // The dialog belongs to the main window and has one style: owner and old style do not apply.
  Guard guard("vlmFileSysDialogs", "Show", this);
  bool confirmed = false;
  bool cancelled = false;
  guard.Do([&] {
    // Types other than 0 (open) and 1 (save) show nothing and return false without raising.
    if (iDialogType != 0 && iDialogType != 1) return;
    Ui::FileDialog dialog;
    dialog.save = iDialogType == 1;
    dialog.title = iDialogTitle.empty() ? DialogTitle : iDialogTitle;
    // The name is cut to 254 characters.
    dialog.fileName = (iFileName.empty() ? FileName : iFileName).substr(0, kMostNameCharacters);
    dialog.filters = FilterPairs(iFilter.empty() ? Filter : iFilter);
    dialog.filterIndex = FilterIndex;
    // A folder the path map cannot convert opens the dialog with no folder.
    dialog.folder = paths_.ToHost(ioInitDir.empty() ? InitDir : ioInitDir).value_or("");
    dialog.readOnly = Flag(ioReadOnly, ReadOnly);
    dialog.showReadOnly = !dialog.save;
    // A chosen file that has no Windows form counts as a cancel.
    const auto chosen = Ui::Get().AskFile(dialog) ? paths_.ToWindows(dialog.chosen) : std::nullopt;
    cancelled = !chosen;
    if (!chosen) return;
    SetReturnPath(*chosen);
    FilterIndex = dialog.filterIndex;
    ReadOnly = dialog.readOnly;
    // The read-only state goes back as -1 for true and 0 for false.
    ioReadOnly = ReadOnly ? -1 : 0;
    oFileName = returnPath_;
    const size_t slash = returnPath_.rfind('\\');
    // The folder is the path up to its last backslash; without one, ioInitDir stays as it was.
    if (slash != std::string::npos) ioInitDir = returnPath_.substr(0, slash);
    confirmed = true;
  });
  if (confirmed) return true;
  // Every unconfirmed outcome, cancel or failure, clears the return path.
  returnPath_.clear();
  if (cancelled && CancelError) {
    guard.Do([] { throw VbError(kUserInterrupt, "User interrupt occurred", "VelmoraST"); });
  }
  return false;
}

}  // namespace velmora
