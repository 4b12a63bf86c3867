#pragma once

#include <deque>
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

  bool PromptCredentials(const std::string& caption, std::string& user,
                         std::string& password) override;

 protected:
  Answer ShowMessage(const std::string& text, const std::string& title, Buttons buttons,
                     Icon icon) override;

 private:
  std::deque<std::optional<Credentials>> answers_;
  std::vector<std::string> asked_;
  std::deque<Answer> messageAnswers_;
  std::vector<std::string> messages_;
  Ui* previous_;
};

}  // namespace velmora::testing
