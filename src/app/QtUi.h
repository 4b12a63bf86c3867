#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/host/Ui.h"

namespace velmora {

// The user, asked through Qt's German dialogs.
class QtUi : public Ui {
 public:
  // Windows that are shown by the program's main window use it as their owner.
  void SetMainWindow(QWidget* window) { mainWindow_ = window; }

  bool PromptCredentials(const std::string& caption, std::string& user,
                         std::string& password) override;
  bool AskFile(FileDialog& dialog) override;
  std::optional<std::string> PickFolder(const std::string& title, const std::string& preselected,
                                        const std::string& root) override;
  bool ConfirmPicture(const std::string& caption, const std::string& text,
                      const std::string& bitmap) override;
  Cursor SetCursor(Cursor cursor) override;
  void PumpEvents() override;
  void SetMainCaption(const std::string& caption) override;
  void RepaintMain() override;

 protected:
  Answer ShowMessage(const std::string& text, const std::string& title, Buttons buttons,
                     Icon icon) override;

 private:
  QPointer<QWidget> mainWindow_;
  Cursor cursor_ = Cursor::Default;
};

}  // namespace velmora
