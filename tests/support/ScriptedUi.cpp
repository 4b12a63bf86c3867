/*
 * Stands in as the installed Ui for the object's lifetime, logs each question as a joined string,
 * and answers it from the matching queue, front first. The constructor remembers the Ui installed
 * before it and the destructor reinstalls that one, so nested instances must be destroyed in
 * reverse order of creation.
 */
#include "support/ScriptedUi.h"

namespace velmora::testing {
namespace {

template <class Answer>
Answer Next(std::deque<Answer>& answers) {
  // An empty queue yields a default-constructed answer; for the optional queues that is nullopt,
  // which callers treat as cancel.
  if (answers.empty()) return {};
  Answer answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

}  // namespace

ScriptedUi::ScriptedUi() : previous_(Ui::Current()) {
  Ui::Install(this);
}

ScriptedUi::~ScriptedUi() {
  Ui::Install(previous_);
}

bool ScriptedUi::PromptCredentials(const std::string& caption, std::string& user,
                                   std::string& password) {
  // Logs the fields' values as they were before an answer overwrites them.
  asked_.push_back(caption + "|" + user + "|" + password);
  const std::optional<Credentials> answer = Next(answers_);
  if (!answer) return false;
  user = answer->user;
  password = answer->password;
  return true;
}

Ui::Answer ScriptedUi::ShowMessage(const std::string& text, const std::string& title,
                                   Buttons buttons, Icon) {
  messages_.push_back(title + "|" + text);
  // With no scripted answer the box counts as closed, in whatever way Dismissed decides for these
  // buttons.
  if (messageAnswers_.empty()) return Dismissed(buttons);
  const Answer answer = messageAnswers_.front();
  messageAnswers_.pop_front();
  return answer;
}

bool ScriptedUi::AskFile(FileDialog& dialog) {
  fileDialogs_.push_back(dialog);
  const std::optional<std::string> answer = Next(fileAnswers_);
  if (!answer) return false;
  dialog.chosen = *answer;
  return true;
}

std::optional<std::string> ScriptedUi::PickFolder(const std::string& title,
                                                  const std::string& preselected,
                                                  const std::string& root) {
  folderPickers_.push_back(title + "|" + preselected + "|" + root);
  return Next(folderAnswers_);
}

bool ScriptedUi::ConfirmPicture(const std::string& caption, const std::string& text,
                                const std::string& bitmap) {
  pictures_.emplace_back(caption + "|" + text, bitmap);
  // Unscripted pictures are declined.
  if (pictureAnswers_.empty()) return false;
  const bool send = pictureAnswers_.front();
  pictureAnswers_.pop_front();
  return send;
}

Ui::Cursor ScriptedUi::SetCursor(Cursor cursor) {
  cursors_.push_back(cursor);
  // The earlier cursor is returned so the caller can restore it.
  const Cursor previous = cursor_;
  cursor_ = cursor;
  return previous;
}

}  // namespace velmora::testing
