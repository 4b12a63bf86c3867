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

}  // namespace velmora::testing
