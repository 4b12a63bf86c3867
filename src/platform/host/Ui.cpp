#include "platform/host/Ui.h"

#include <atomic>

namespace velmora {

namespace {
std::atomic<Ui*> installed{nullptr};
}  // namespace

Ui* Ui::Current() {
  return installed.load();
}

void Ui::Install(Ui* ui) {
  installed.store(ui);
}

Ui::Answer Ui::MessageBox(const std::string& text, const std::string& title, Buttons buttons,
                          Icon icon) {
  return ShowMessage(text, title.empty() ? kProgramTitle : title, buttons, icon);
}

Ui::Answer Ui::Message(const std::string& text, const std::string& title, Buttons buttons,
                       Icon icon) {
  Ui* ui = Current();
  return ui ? ui->MessageBox(text, title, buttons, icon) : Dismissed(buttons);
}

Ui::Answer Ui::Dismissed(Buttons buttons) {
  switch (buttons) {
    case Buttons::OkCancel:
      return Answer::Cancel;
    case Buttons::YesNo:
      return Answer::No;
    case Buttons::Ok:
      break;
  }
  return Answer::Ok;
}

}  // namespace velmora
