#include "support/ScriptedUi.h"

namespace velmora::testing {

ScriptedUi::ScriptedUi() : previous_(Ui::Current()) {
  Ui::Install(this);
}

ScriptedUi::~ScriptedUi() {
  Ui::Install(previous_);
}

bool ScriptedUi::PromptCredentials(const std::string& caption, std::string& user,
                                   std::string& password) {
  asked_.push_back(caption + "|" + user + "|" + password);
  if (answers_.empty()) return false;
  const std::optional<Credentials> answer = answers_.front();
  answers_.pop_front();
  if (!answer) return false;
  user = answer->user;
  password = answer->password;
  return true;
}

Ui::Answer ScriptedUi::ShowMessage(const std::string& text, const std::string& title,
                                   Buttons buttons, Icon) {
  messages_.push_back(title + "|" + text);
  if (messageAnswers_.empty()) return Dismissed(buttons);
  const Answer answer = messageAnswers_.front();
  messageAnswers_.pop_front();
  return answer;
}

}  // namespace velmora::testing
