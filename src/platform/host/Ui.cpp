/*
 * Keeps the process-wide Ui in an atomic pointer set by Install; Get falls back to a NobodyUi that
 * cancels every question, so code may ask before any interface is installed or after
 * Install(nullptr). MessageBox supplies the program title when none is given, and BusyCursor shows
 * the busy cursor for its lifetime.
 */
#include "platform/host/Ui.h"

#include <atomic>

namespace velmora {
namespace {

// Nobody to ask: every question is cancelled.
class NobodyUi : public Ui {
 public:
  bool PromptCredentials(const std::string&, std::string&, std::string&) override { return false; }
  bool AskFile(FileDialog&) override { return false; }
  std::optional<std::string> PickFolder(const std::string&, const std::string&,
                                        const std::string&) override {
    return {};
  }
  bool ConfirmPicture(const std::string&, const std::string&, const std::string&) override {
    return false;
  }
  // Answers Default, which a BusyCursor then restores.
  Cursor SetCursor(Cursor) override { return Cursor::Default; }
  void PumpEvents() override {}
  void SetMainCaption(const std::string&) override {}
  void RepaintMain() override {}

 protected:
  Answer ShowMessage(const std::string&, const std::string&, Buttons buttons, Icon) override {
    return Dismissed(buttons);
  }
};

std::atomic<Ui*> installed{nullptr};

}  // namespace

Ui* Ui::Current() {
  return installed.load();
}

void Ui::Install(Ui* ui) {
  installed.store(ui);
}

Ui& Ui::Get() {
  // A function-local static, built once on first use.
  static NobodyUi nobody;
  Ui* ui = installed.load();
  return ui ? *ui : nobody;
}

Ui::Answer Ui::MessageBox(const std::string& text, const std::string& title, Buttons buttons,
                          Icon icon) {
  return ShowMessage(text, title.empty() ? kProgramTitle : title, buttons, icon);
}

Ui::BusyCursor::BusyCursor(bool show) : shown_(show) {
  if (shown_) previous_ = Get().SetCursor(Cursor::Busy);
}

// Asks Get() again, so the cursor is restored on whatever Ui is installed at that time.
Ui::BusyCursor::~BusyCursor() {
  if (shown_) Get().SetCursor(previous_);
}

// The answer of a box closed without a choice: the cancelling button of each set, and Ok for a
// lone Ok button.
Ui::Answer Ui::Dismissed(Buttons buttons) {
  switch (buttons) {
    case Buttons::OkCancel:
      return Answer::Cancel;
    case Buttons::YesNo:
      return Answer::No;
    case Buttons::SaveClose:
      return Answer::Close;
    case Buttons::Ok:
      break;
  }
  return Answer::Ok;
}

}  // namespace velmora
