#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/Ui.h"

namespace velmora::testing {

// A user who answers from a script and a record of everything they were asked. Installed for
// its lifetime; an empty script answers every question with "cancel".
class ScriptedUi : public Ui {
 public:
  struct Credentials {
    std::string user;
    std::string password;
  };

  ScriptedUi();
  ~ScriptedUi() override;

  // The next credential prompt is confirmed with these values (nothing: cancelled).
  void AnswerCredentials(std::optional<Credentials> answer) { answers_.push_back(answer); }
  // Caption and the values the fields opened with, per prompt.
  const std::vector<std::string>& Asked() const { return asked_; }

  // The next message box is answered so (none left: as if it were closed).
  void AnswerMessage(Answer answer) { messageAnswers_.push_back(answer); }
  // Each message box shown, as "title|text".
  const std::vector<std::string>& Messages() const { return messages_; }

  // The next file dialog chooses this host path (nothing: cancelled).
  void AnswerFile(std::optional<std::string> path) { fileAnswers_.push_back(std::move(path)); }
  // Each file dialog as it was opened.
  const std::vector<FileDialog>& FileDialogs() const { return fileDialogs_; }

  // The next folder picker chooses this host folder (nothing: cancelled).
  void AnswerFolder(std::optional<std::string> path) { folderAnswers_.push_back(std::move(path)); }
  // Each folder picker as "title|preselected|root".
  const std::vector<std::string>& FolderPickers() const { return folderPickers_; }

  // The next picture shown is answered "Senden" (true) or "Abbrechen" (none left: as if closed).
  void AnswerPicture(bool send) { pictureAnswers_.push_back(send); }
  // Each picture shown, as "caption|text" and its bitmap's bytes.
  const std::vector<std::pair<std::string, std::string>>& Pictures() const { return pictures_; }

  Cursor CurrentCursor() const { return cursor_; }
  // Every cursor set, in order.
  const std::vector<Cursor>& Cursors() const { return cursors_; }
  int Pumps() const { return pumps_; }
  const std::string& MainCaption() const { return mainCaption_; }

  bool PromptCredentials(const std::string& caption, std::string& user,
                         std::string& password) override;
  bool AskFile(FileDialog& dialog) override;
  std::optional<std::string> PickFolder(const std::string& title, const std::string& preselected,
                                        const std::string& root) override;
  bool ConfirmPicture(const std::string& caption, const std::string& text,
                      const std::string& bitmap) override;
  Cursor SetCursor(Cursor cursor) override;
  // What the user does while the program lets events through (closes a window, say).
  void OnPump(std::function<void(int pump)> action) { onPump_ = std::move(action); }
  void PumpEvents() override {
    ++pumps_;
    if (onPump_) onPump_(pumps_);
  }
  void SetMainCaption(const std::string& caption) override {
    mainCaption_ = caption;
    captions_.push_back(caption);
  }
  // Every caption the main window was given, in order.
  const std::vector<std::string>& Captions() const { return captions_; }
  void RepaintMain() override {}

 protected:
  Answer ShowMessage(const std::string& text, const std::string& title, Buttons buttons,
                     Icon icon) override;

 private:
  std::deque<std::optional<Credentials>> answers_;
  std::vector<std::string> asked_;
  std::deque<Answer> messageAnswers_;
  std::vector<std::string> messages_;
  std::deque<std::optional<std::string>> fileAnswers_;
  std::vector<FileDialog> fileDialogs_;
  std::deque<std::optional<std::string>> folderAnswers_;
  std::vector<std::string> folderPickers_;
  std::deque<bool> pictureAnswers_;
  std::vector<std::pair<std::string, std::string>> pictures_;
  Cursor cursor_ = Cursor::Default;
  std::vector<Cursor> cursors_;
  int pumps_ = 0;
  std::function<void(int)> onPump_;
  std::string mainCaption_;
  std::vector<std::string> captions_;
  Ui* previous_;
};

}  // namespace velmora::testing
