#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

// Everything behaviour code asks of the user goes through this boundary: the windowed program
// installs its Qt implementation, tests a scripted one. Without an installed Ui nobody can be
// asked: every question is answered as if the user had cancelled it, and the rest does nothing.
class Ui {
 public:
  // SaveClose: "Speichern" and "Schließen", for a result that would be lost unless saved.
  enum class Buttons { Ok, OkCancel, YesNo, SaveClose };
  enum class Icon { None, Information, Exclamation, Critical, Question };
  enum class Answer { Ok, Cancel, Yes, No, Save, Close };
  enum class Cursor { Default, Busy };

  // A save or open dialog: what it shows, and what the user chose.
  struct FileDialog {
    bool save = false;
    std::string title;
    std::string fileName;                                      // the proposed name
    std::vector<std::pair<std::string, std::string>> filters;  // description, pattern
    int filterIndex = 1;                                       // 1-based, in and out
    std::string folder;                                        // the host folder it opens in
    bool readOnly = false;  // the read-only box of an open dialog, in and out
    bool showReadOnly = false;
    std::string chosen;  // the host path chosen
  };

  // The hourglass for the life of the object (unless `show` is false), then the pointer before.
  class BusyCursor {
   public:
    explicit BusyCursor(bool show = true);
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

   private:
    bool shown_;
    Cursor previous_ = Cursor::Default;
  };

  // The title of a message box that names none.
  static constexpr const char* kProgramTitle = "VelmoraST";

  virtual ~Ui() = default;

  // The Ui the program runs with: the installed one, else one that asks nobody.
  static Ui& Get();
  // The caller keeps ownership; nullptr removes it.
  static void Install(Ui* ui);
  static Ui* Current();

  // Shows a message box with a title (empty: the program's title); the button chosen.
  Answer MessageBox(const std::string& text, const std::string& title = "",
                    Buttons buttons = Buttons::Ok, Icon icon = Icon::None);
  // What closing a box without choosing gives: Cancel, No, Close, or Ok when that is the only
  // button.
  static Answer Dismissed(Buttons buttons);

  // Asks for a user name and password, the fields filled with the given values. True when the
  // user confirmed; then both hold what was typed.
  virtual bool PromptCredentials(const std::string& caption, std::string& user,
                                 std::string& password) = 0;
  // True when the user chose a file; `dialog.chosen` and the in-out fields then hold the choice.
  virtual bool AskFile(FileDialog& dialog) = 0;
  // A folder of the host, opening at `preselected` (a host path, selected) or, without one, in
  // `root` with nothing selected; nothing when the user cancelled.
  virtual std::optional<std::string> PickFolder(const std::string& title,
                                                const std::string& preselected,
                                                const std::string& root) = 0;
  // Shows a picture (a bitmap file's bytes, scaled to fit the screen) under `text` with
  // "Senden" and "Abbrechen", before it leaves the machine; true for "Senden".
  virtual bool ConfirmPicture(const std::string& caption, const std::string& text,
                              const std::string& bitmap) = 0;
  // Sets the mouse pointer of the whole program; the one it replaces.
  virtual Cursor SetCursor(Cursor cursor) = 0;
  // Lets waiting window events run (input, repaints) during long work.
  virtual void PumpEvents() = 0;
  virtual void SetMainCaption(const std::string& caption) = 0;
  virtual void RepaintMain() = 0;

 protected:
  // Shows the box; `title` is never empty here.
  virtual Answer ShowMessage(const std::string& text, const std::string& title, Buttons buttons,
                             Icon icon) = 0;
};

}  // namespace velmora
