/*
 * Builds a fixed-size dialog with three exclusive options for the "CID per User" text under the
 * product key in the local-machine registry, and a status label for the stored state. ShowModal
 * calls Form_Load first, which marks the option whose stored text matches the registry and shows
 * its status text. OK writes the chosen option's stored text and closes; Abbrechen closes without
 * writing. While the dialog lives, the registry's order-to-end event throws a TerminateRequest.
 * That request is held during a button handler, ends the dialog, and is raised again after exec
 * returns.
 */
#include "maintenance/frmTermService.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "base/Guard.h"
#include "platform/host/Twips.h"
#include "platform/host/Ui.h"

namespace velmora {
namespace {

constexpr const char* kComponent = "frmTermService";
constexpr const char* kValue = "CID per User";

// Per option: its text, what it stores and the status that stored text shows.
struct Mode {
  const char* text;
  const char* stored;
  const char* status;
};
// The array index is also the button id in options_, so checkedId() picks the entry directly: the
// second option has id 1 and stores "1".
constexpr Mode kModes[] = {{"&Automatisch", "", "automatische Erkennung"},
                           {"A&ktiviert", "1", "pro Benutzer-Modus"},
                           {"&Deaktiviert", "0", "pro Computer-Modus"}};

RegistryArgs ProductKey() {
  RegistryArgs args;
  args.MainKey = hkey::LocalMachine;
  args.KeyPath = "SOFTWARE\\Velmora\\Sortiva";
  return args;
}

}  // namespace

frmTermService::frmTermService(vlmRegistry& registry, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      registry_(registry),
      previousTerminate_(registry.Events.PleaseTerminate),
      options_(new QButtonGroup(this)),
      btnAbort_(new QPushButton(QString::fromUtf8("&Abbrechen"), this)),
      btnOK_(new QPushButton(QString::fromUtf8("&OK"), this)) {
  setObjectName(kComponent);
  setWindowTitle("Terminal-Service - Konfiguration");
  setFixedSize(TwipsToPixels(4830), TwipsToPixels(2370));
  // The previous handler is saved in the initializer list and put back by the destructor.
  registry_.Events.PleaseTerminate = [] {
    throw TerminateRequest(std::string("VelmoraST.") + kComponent);
  };

  auto* modes = new QGroupBox("Computer-ID je Benutzer", this);
  modes->setObjectName("fraCIDPerUser");
  modes->setGeometry(TwipsRect<QRect>(120, 180, 2145, 1365));
  // The loop runs over optCIDPerUser_'s three slots, which must not outnumber kModes.
  for (size_t i = 0; i < optCIDPerUser_.size(); ++i) {
    auto* option = new QRadioButton(QString::fromUtf8(kModes[i].text), modes);
    option->setObjectName("optCIDPerUser");
    // Options are stacked 300 twips apart: 330, 630 and 930 twips from the top of the frame.
    option->setGeometry(TwipsRect<QRect>(210, 330 + 300 * static_cast<int>(i), 1455, 225));
    options_->addButton(option, static_cast<int>(i));
    optCIDPerUser_[i] = option;
  }

  auto* status = new QGroupBox("aktueller Status", this);
  status->setObjectName("Frame1");
  status->setGeometry(TwipsRect<QRect>(2400, 180, 2295, 1365));
  lblStatusRegistry_ = new QLabel(status);
  lblStatusRegistry_->setObjectName("lblStatusRegistry");
  lblStatusRegistry_->setGeometry(TwipsRect<QRect>(210, 450, 1935, 255));
  auto* second = new QLabel(status);
  second->setObjectName("lbl");
  second->setGeometry(TwipsRect<QRect>(210, 720, 1935, 255));

  auto* separator = new QFrame(this);
  separator->setObjectName("fraSeperator");
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  separator->setGeometry(TwipsRect<QRect>(-120, 1680, 5295, 135));

  btnAbort_->setObjectName("btnAbort");
  btnAbort_->setGeometry(TwipsRect<QRect>(2250, 1920, 1155, 315));
  btnOK_->setObjectName("btnOK");
  btnOK_->setGeometry(TwipsRect<QRect>(3510, 1920, 1155, 315));
  btnAbort_->setAutoDefault(false);
  btnOK_->setDefault(true);
  // Routing through OnButton lets an order to end, raised inside the handler, close the dialog
  // instead of escaping the slot.
  QObject::connect(btnOK_, &QPushButton::clicked,
                   [this] { OnButton(&frmTermService::btnOK_Click); });
  QObject::connect(btnAbort_, &QPushButton::clicked, [this] { reject(); });
}

frmTermService::~frmTermService() {
  registry_.Events.PleaseTerminate = previousTerminate_;
}

void frmTermService::ShowModal() {
  Form_Load();
  exec();
  termination_.RaiseHeld();
}

void frmTermService::OnButton(void (frmTermService::*handler)()) {
  // Run reports whether the handler was stopped by an order to end. The dialog is then rejected,
  // and ShowModal raises the held order after exec returns.
  if (termination_.Run([this, handler] { (this->*handler)(); })) reject();
}

// Centred on the owner; without one, on the screen as the window system places it.
void frmTermService::showEvent(QShowEvent* event) {
  if (const QWidget* owner = parentWidget()) {
    const QRect area = owner->frameGeometry();
    move(area.left() + (area.width() - frameGeometry().width()) / 2,
         area.top() + (area.height() - frameGeometry().height()) / 2);
  }
  QDialog::showEvent(event);
}

// A stored text other than the three leaves the status empty and no option selected.
void frmTermService::Form_Load() {
  Guard guard(kComponent, "Form_Load");
  std::string stored;
  // The default passed is "", which equals the automatic option's stored text, so that option is
  // marked when the call returns the default.
  guard.Do([&] { stored = registry_.Value(kValue, "", ProductKey()); });
  guard.Do([&] {
    lblStatusRegistry_->clear();
    // An exclusive group keeps its checked button from being unchecked. Exclusivity is switched
    // off for the loop so that every option can be cleared when nothing matches.
    options_->setExclusive(false);
    for (size_t i = 0; i < optCIDPerUser_.size(); ++i) {
      const bool match = stored == kModes[i].stored;
      optCIDPerUser_[i]->setChecked(match);
      if (match) lblStatusRegistry_->setText(QString::fromUtf8(kModes[i].status));
    }
    options_->setExclusive(true);
  });
}

// A failed write keeps the dialog open, so that the user may try again or cancel.
void frmTermService::btnOK_Click() {
  Guard guard(kComponent, "btnOK_Click");
  // checkedId() is -1 when no option is checked; nothing is then written and the dialog is
  // accepted.
  const int selected = options_->checkedId();
  std::string failure;
  if (selected >= 0) {
    // The failure text is set before the write, so that it stays non-empty if the guarded step
    // does not finish and assign WriteText's result.
    failure = "the value was not written";
    guard.Do([&] { failure = registry_.WriteText(kValue, ProductKey(), kModes[selected].stored); });
  }
  if (failure.empty()) {
    accept();
  } else {
    Ui::Get().MessageBox("Die Einstellungen konnten nicht gespeichert werden: " + failure, "",
                         Ui::Buttons::Ok, Ui::Icon::Critical);
  }
}

}  // namespace velmora
