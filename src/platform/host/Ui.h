#pragma once

#include <string>

namespace velmora {

// Everything behaviour code asks of the user goes through this boundary: the windowed program
// installs its Qt implementation, tests a scripted one. Without an installed Ui nobody can be
// asked, and every question is answered as if the user had cancelled it.
class Ui {
 public:
  enum class Buttons { Ok, OkCancel, YesNo };
  enum class Icon { None, Information, Exclamation, Critical, Question };
  enum class Answer { Ok, Cancel, Yes, No };

  // The title of a message box that names none.
  static constexpr const char* kProgramTitle = "VelmoraST";

  virtual ~Ui() = default;

  // Shows a message box with a title (empty: the program's title); the button chosen.
  Answer MessageBox(const std::string& text, const std::string& title = "",
                    Buttons buttons = Buttons::Ok, Icon icon = Icon::None);
  // The same through the installed Ui; without one, the answer a cancelled box gives.
  static Answer Message(const std::string& text, const std::string& title = "",
                        Buttons buttons = Buttons::Ok, Icon icon = Icon::None);
  // What closing a box without choosing gives: Cancel, No, or Ok when that is the only button.
  static Answer Dismissed(Buttons buttons);

  // Asks for a user name and password, the fields filled with the given values. True when the
  // user confirmed; then both hold what was typed.
  virtual bool PromptCredentials(const std::string& caption, std::string& user,
                                 std::string& password) = 0;

  // The Ui the program runs with (nullptr: none). The caller keeps ownership.
  static Ui* Current();
  static void Install(Ui* ui);

 protected:
  // Shows the box; `title` is never empty here.
  virtual Answer ShowMessage(const std::string& text, const std::string& title, Buttons buttons,
                             Icon icon) = 0;
};

}  // namespace velmora
