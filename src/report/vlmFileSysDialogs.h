#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/files/PathMap.h"

namespace velmora {

// The open and save dialogs behind one call, with defaults held in properties. Paths are
// Windows paths of the machine; the dialog itself shows the host's folders. The platform has no
// 8.3 names: with ShortFileName set the long path is returned.
class vlmFileSysDialogs {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  static constexpr int32_t kUseProperty = -2;
  static constexpr const char* kLast = "<last>";

  // `programFolder`: the program's folder as a Windows path, where dialogs open by default.
  vlmFileSysDialogs(const PathMap& paths, const std::string& programFolder);

  int32_t Owner = 0;
  std::string Filter = "*.*|*.*";
  std::string DialogTitle;
  std::string InitDir;
  std::string FileName;
  int32_t FilterIndex = 1;
  bool ReadOnly = false;
  bool OldStyle = false;
  bool CancelError = false;
  bool ShortFileName = false;

  const std::string& ReturnPath() const { return returnPath_; }
  void SetReturnPath(const std::string& value);

  // True when the user chose a file: its path in `oFileName`, its folder in `ioInitDir`.
  // `ioInitDir` "<last>" stands for the folder the same kind of dialog remembered; the flags take
  // -1 (true), 0 (false) or kUseProperty.
  bool ShowSave(const std::string& iDialogTitle, const std::string& iFileName,
                const std::string& iFilter, std::string& ioInitDir, int32_t iOwner,
                int32_t& ioReadOnly, int32_t iOldStyle, std::string& oFileName);
  bool ShowOpen(const std::string& iDialogTitle, const std::string& iFileName,
                const std::string& iFilter, std::string& ioInitDir, int32_t iOwner,
                int32_t& ioReadOnly, int32_t iOldStyle, std::string& oFileName);
  // `iDialogType` 1 save, 0 open; anything else is not confirmed.
  bool Show(int32_t iDialogType, const std::string& iDialogTitle, const std::string& iFileName,
            const std::string& iFilter, std::string& ioInitDir, int32_t iOwner, int32_t& ioReadOnly,
            int32_t iOldStyle, std::string& oFileName);

 private:
  const PathMap& paths_;
  std::string returnPath_;
  std::string lastOpenFolder_;
  std::string lastSaveFolder_;
};

}  // namespace velmora
