#pragma once

#include <string>

namespace velmora {

// Everything behaviour code asks of the user goes through this boundary: the windowed program
// installs its Qt implementation, tests a scripted one. Without an installed Ui nobody can be
// asked, and every question is answered as if the user had cancelled it.
class Ui {
 public:
  virtual ~Ui() = default;

  // Asks for a user name and password, the fields filled with the given values. True when the
  // user confirmed; then both hold what was typed.
  virtual bool PromptCredentials(const std::string& caption, std::string& user,
                                 std::string& password) = 0;

  // The Ui the program runs with (nullptr: none). The caller keeps ownership.
  static Ui* Current();
  static void Install(Ui* ui);
};

}  // namespace velmora
