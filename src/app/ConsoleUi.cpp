/*
 * Answers the Ui interface on a text stream. Messages are printed as title and text together with
 * the automatic answer, and the dialogs that need a display only print a refusal and report
 * failure.
 */
#include "app/ConsoleUi.h"

#include "base/ReplaceAll.h"

namespace velmora {
namespace {

const char* AnswerText(Ui::Answer answer) {
  switch (answer) {
    case Ui::Answer::Ok:
      return "OK";
    case Ui::Answer::Cancel:
      return "Abbrechen";
    case Ui::Answer::Yes:
      return "Ja";
    case Ui::Answer::No:
      return "Nein";
    case Ui::Answer::Save:
      return "Speichern";
    case Ui::Answer::Close:
      return "Schließen";
  }
  // Reached only for a value outside the listed answers.
  return "";
}

}  // namespace

Ui::Answer ConsoleUi::ShowMessage(const std::string& text, const std::string& title,
                                  Buttons buttons, Icon) {
  const Answer answer = Dismissed(buttons);
  std::string lines = text;
  // Windows line ends become single newlines and a final newline is added, so each message ends
  // its own line; an empty text gets none.
  ReplaceAll(lines, "\r\n", "\n");
  if (!lines.empty() && lines.back() != '\n') lines += '\n';
  out_ << title << ": " << lines;
  // A box with only OK has nothing to decide, so only boxes with a choice show which answer was
  // taken.
  if (buttons != Buttons::Ok) {
    out_ << "(ohne Bildschirm beantwortet: " << AnswerText(answer) << ")\n";
  }
  out_.flush();
  return answer;
}

void ConsoleUi::Refuse(const std::string& what) {
  out_ << what << ": ohne Bildschirm nicht möglich.\n";
  out_.flush();
}

bool ConsoleUi::PromptCredentials(const std::string& caption, std::string&, std::string&) {
  // An empty caption is written as "Anmeldung".
  Refuse(caption.empty() ? "Anmeldung" : caption);
  return false;
}

bool ConsoleUi::AskFile(FileDialog& dialog) {
  Refuse(dialog.title);
  return false;
}

std::optional<std::string> ConsoleUi::PickFolder(const std::string& title, const std::string&,
                                                 const std::string&) {
  Refuse(title);
  return {};
}

// A terminal cannot show the picture, so it is not sent.
bool ConsoleUi::ConfirmPicture(const std::string& caption, const std::string&, const std::string&) {
  Refuse(caption);
  return false;
}

Ui::Cursor ConsoleUi::SetCursor(Cursor cursor) {
  // Only records the cursor so that the previous one can be returned; nothing is shown.
  const Cursor previous = cursor_;
  cursor_ = cursor;
  return previous;
}

}  // namespace velmora
