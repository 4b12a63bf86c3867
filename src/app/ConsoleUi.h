#pragma once

#include <ostream>

#include "platform/host/Ui.h"

namespace velmora {

// The user of a program without a display: every box is written to a stream, each question is
// answered with its negative (No, Cancel), and no dialog is ever waited for.
class ConsoleUi : public Ui {
 public:
  explicit ConsoleUi(std::ostream& out) : out_(out) {}

  bool PromptCredentials(const std::string& caption, std::string& user,
                         std::string& password) override;
  bool AskFile(FileDialog& dialog) override;
  std::optional<std::string> PickFolder(const std::string& title, const std::string& preselected,
                                        const std::string& root) override;
  bool ConfirmPicture(const std::string& caption, const std::string& text,
                      const std::string& bitmap) override;
  Cursor SetCursor(Cursor cursor) override;
  void PumpEvents() override {}
  void SetMainCaption(const std::string&) override {}
  void RepaintMain() override {}

 protected:
  Answer ShowMessage(const std::string& text, const std::string& title, Buttons buttons,
                     Icon icon) override;

 private:
  void Refuse(const std::string& what);

  std::ostream& out_;
  Cursor cursor_ = Cursor::Default;
};

}  // namespace velmora
