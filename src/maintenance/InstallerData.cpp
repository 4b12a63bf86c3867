/*
 * Collects the installer's registrations as indented text. SendInstallerData starts a walk below
 * UserData. vlmRegistry raises mRegistry_EnumerationKey for each key it finds. That handler writes
 * the key's line, adds the wanted InstallProperties values, and walks on through Walk with indent_
 * raised by four. The collected text_ is written to installinfo.txt in the Windows temporary
 * folder and then submitted. The event must be hooked and text_ cleared before the walk, because
 * the handler appends to text_.
 */
#include "maintenance/InstallerData.h"

#include <algorithm>
#include <array>

#include "base/Guard.h"
#include "base/TextCompare.h"
#include "platform/files/GermanErrorText.h"
#include "platform/files/HostFileSystem.h"
#include "platform/host/Ui.h"
#include "platform/machine/vlmSysInfo.h"

namespace velmora {
namespace {

constexpr const char* kComponent = "formMain";
constexpr const char* kUserKey = "SendInstallerData";
constexpr const char* kUserData =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData";
// Only these values of an InstallProperties key are copied; any other value is skipped.
constexpr std::array<const char*, 5> kWanted = {"DisplayName", "DisplayVersion", "InstallSource",
                                                "UninstallString", "InstallDate"};
// Registrations are a few levels deep; a hive whose links loop must not take the walk along.
constexpr int32_t kDeepestIndent = 4 * 32;

// Registry names come back in their stored case; the lists match them without it.
bool Named(const std::string& name, const char* wanted) {
  return FoldCase(name) == FoldCase(wanted);
}

}  // namespace

void InstallerData::SendInstallerData() {
  Guard guard(kComponent, "SendInstallerData");
  AppObjects& app = services_.app;
  guard.Do([&] {
    // The event's lambda captures this, so every nested Walk goes through the same mRegistry_ and
    // appends to the same text.
    mRegistry_ = std::make_unique<vlmRegistry>(app.MachineRegistry());
    mRegistry_->Events.EnumerationKey = [this](int32_t main, const std::string& path,
                                               const std::string& name, const std::string& user,
                                               bool& stop, int32_t id) {
      mRegistry_EnumerationKey(main, path, name, user, stop, id);
    };
    text_.clear();
    Walk(kUserData);
  });
  std::string file;
  int error = 0;
  guard.Do([&] {
    vlmSysInfo info(services_.facts, app.MachineRegistry(), app.Paths());
    file = app.gFileUtility->FilePathName(info.WindowsTempPath(), "installinfo.txt");
    app.gFileUtility->FileDelete(file);
    int32_t length = -1;
    int32_t start = 1;
    error = app.gFileUtility->FileString(file, length, start, false, text_);
  });
  // Stops without a message when the guard reports it was left or when no file name came back.
  if (guard.Left() || file.empty()) return;
  // What could not be written is not posted as if it had been.
  if (error != 0) {
    Ui::Get().MessageBox("Die Installations-Informationen konnten nicht geschrieben werden: " +
                             GermanErrorText::ForHost(error),
                         "", Ui::Buttons::Ok, Ui::Icon::Critical);
    return;
  }
  guard.Do([&] {
    ReportSubmission(services_).SubmitReport({}, false, file, false, "Installations-Intermationen");
  });
}

void InstallerData::Walk(std::string keyPath) {
  int32_t main = hkey::LocalMachine;
  mRegistry_->EnumerateKeys(keyPath, main, kUserKey, 0);
}

void InstallerData::mRegistry_EnumerationKey(int32_t /*MainKey*/, const std::string& KeyPath,
                                             const std::string& KeyName, const std::string& UserKey,
                                             bool& /*Stop*/, int32_t /*ID*/) {
  Guard guard(kComponent, "mRegistry_EnumerationKey");
  // Events that carry a user key other than kUserKey are ignored; the case of the key does not
  // matter.
  if (FoldCase(UserKey) != "sendinstallerdata") return;
  const std::string path = KeyPath + "\\" + KeyName;
  guard.Do([&] {
    AddLine("KEY:", KeyName);
    if (Named(KeyName, "InstallProperties")) AddProperties(path);
  });
  // Keys below get four more spaces, and the indent is restored afterwards so that siblings line
  // up. For example, a top key sits at 0, its children at 4 and their children at 8. The walk
  // stops descending once the indent would pass 128, which is 32 levels down.
  indent_ += 4;
  guard.Do([&] {
    // The Patches and Components subtrees are listed by name but never entered.
    if (!Named(KeyName, "Patches") && !Named(KeyName, "Components") && indent_ <= kDeepestIndent) {
      Walk(path);
    }
  });
  indent_ -= 4;
}

void InstallerData::AddProperties(const std::string& keyPath) {
  std::string path = keyPath;
  int32_t main = hkey::LocalMachine;
  // Every value name of the key is listed; only the wanted ones are read and written out.
  for (const std::string& name : mRegistry_->Values(path, "", main)) {
    const bool wanted = std::any_of(kWanted.begin(), kWanted.end(),
                                    [&](const char* want) { return Named(name, want); });
    if (!wanted) continue;
    RegistryArgs args;
    args.MainKey = hkey::LocalMachine;
    args.KeyPath = keyPath;
    args.WriteBack = 0;
    AddLine("--VALUE:", name);
    AddLine("-- DATA:", mRegistry_->Value(name, "", args));
  }
}

void InstallerData::AddLine(const std::string& tag, const std::string& text) {
  // Each line is indent_ spaces, then the tag, the text and CRLF. With an indent of 8, tag "KEY:"
  // and name "X", the line is eight spaces followed by "KEY:X".
  text_ += std::string(static_cast<size_t>(indent_), ' ') + tag + text + "\r\n";
}

}  // namespace velmora
