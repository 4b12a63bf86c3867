// The registry and file-version topics of the information interpreter.
#include "info/clsInformation.h"

#include "base/Guard.h"
#include "platform/files/modMainHash.h"

namespace velmora {

// Reads one registry value named by command-line parameters: 1 is the value name, 2 the key path
// and 3 the main key's name. It also sets the caption: for name Version with no key path, the
// caption is "Reg-Value [_Std]\Version".
std::string clsInformation::GetRegValue() {
  const std::string name = commandLine_.Parameter(1);
  std::string keyPath = commandLine_.Parameter(2);
  // An empty key path, or "NULL" in any letter case, means the "[_Std]" key.
  if (keyPath.empty() || UpperAscii(keyPath) == "NULL") keyPath = "[_Std]";
  const std::string mainWord = commandLine_.Parameter(3);
  vlmRegistry::Args args;
  args.KeyPath = keyPath;
  // Without a main-key name, -1 goes to the registry reader instead of a looked-up key.
  args.MainKey = mainWord.empty() ? -1 : MainKeyFromName(mainWord);
  const std::string value = reg_->Value(name, "", args);
  defaultCaption_ = "Reg-Value " + keyPath + "\\" + name;
  return value;
}

// Lists the value names that match parameter 2 under the key of parameter 3, captioned with
// parameter 1. Their values are added when iWithValues is set.
void clsInformation::GetRegValueEnum(bool iWithValues) {
  Guard guard(kComponent, "GetRegValueEnum", this);
  const std::string caption = commandLine_.Parameter(1);
  const std::string pattern = commandLine_.Parameter(2);
  std::string keyPath = commandLine_.Parameter(3);
  if (keyPath.empty()) keyPath = "[_Std]";
  // Unlike GetRegValue, an empty fourth parameter is still passed through MainKeyFromName.
  int32_t mainKey = MainKeyFromName(commandLine_.Parameter(4));
  std::string listed = keyPath;
  const std::vector<std::string> names = reg_->Values(listed, pattern, mainKey);
  for (const std::string& name : names) {
    guard.Do([&] {
      if (!iWithValues) {
        Out().Comment(caption, name);
        // defaultCaption_ ends up describing the last name listed. With no matches it keeps its
        // earlier text.
        defaultCaption_ = "Reg-Value " + keyPath + "\\" + name;
        return;
      }
      vlmRegistry::Args args;
      args.KeyPath = keyPath;
      args.MainKey = mainKey;
      const std::string value = reg_->Value(name, "", args);
      Out().Comment(caption, name + " = " + value);
      defaultCaption_ = "Reg-Value " + keyPath + "\\" + name + " = " + value;
    });
  }
}

// Returns "not existing" for a missing file, and otherwise the file version followed by its hash
// in parentheses. An empty argument takes the path from parameter 1.
std::string clsInformation::FileVersion(std::string iFilePathName) {
  if (iFilePathName.empty()) iFilePathName = commandLine_.Parameter(1);
  const AppObjects& app = services_.app;
  std::string value = "not existing";
  if (app.gFileUtility->FileExist(iFilePathName)) {
    value = app.gFileInfo->FileVersion(iFilePathName, true) + " (" +
            modMain::Hash(*app.gFileUtility, iFilePathName) + ")";
  }
  // Only an exact, lowercase "nopath" in parameter 2 shortens the caption to the file name.
  defaultCaption_ = "FileVer (" +
                    (commandLine_.Parameter(2) == "nopath" ? vlmFileUtility::FileName(iFilePathName)
                                                           : iFilePathName) +
                    ")";
  return value;
}

}  // namespace velmora
