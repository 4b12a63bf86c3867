/*
 * A fixed-size Qt dialog that edits the product's print switches and its alternative
 * device-context option in the local machine's registry. ShowModal fills the controls through
 * GetAllMySettings and then runs the dialog. OK writes every control through SetAllMySettings and
 * closes only when all writes succeeded, while Standard greys every box, selects the first option
 * and saves at once. Check states map to stored values through zzzRegCheckVal and zzzValToBoolDef.
 * Button handlers run through termination_, and ShowModal raises any held order to end after exec
 * returns.
 */
#include "maintenance/frmPrintParameters.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "base/Guard.h"
#include "platform/host/Twips.h"
#include "platform/host/Ui.h"

namespace velmora {
namespace {

constexpr const char* kComponent = "frmPrintParameters";
constexpr const char* kProductKey = "SOFTWARE\\Velmora\\Sortiva";
constexpr const char* kCellEditKey = "SOFTWARE\\Velmora\\Sortiva\\qdxCellEdH";
constexpr const char* kAlternativeDC = "PrintAlternativeDC";
// Prefixed to the first failed write's text in the message Saved shows.
const std::string kNotSaved = "Die Einstellungen konnten nicht gespeichert werden: ";
// A write that failed with no text of its own.
constexpr const char* kNotWritten = "the value was not written";

struct Switch {
  const char* name;
  const char* text;
  const char* value;
};
// Index i of this table belongs to checks_[i]; both have four entries, as kOptions has for
// optAltPrintDC_.
constexpr Switch kSwitches[] = {
    {"chkTXPrinting", "&TX-Printing", "UseTXPrinting"},
    {"chkUseRTFPrinting", "Output using &RTF-Print", "UseRTFPrinting"},
    {"chkWin98LegacySupport", "&Win98 Legacy Support", "Win98PrintFix"},
    {"chkLegacyTemplateDisplay", "&Legacy Template Preview", "LegacyTemplatePreview"}};
constexpr const char* kOptions[] = {"No", "INVERT AND INVERT", "MASK AND MASK AND PAINT",
                                    "SRCCOPY"};

RegistryArgs At(const std::string& keyPath) {
  RegistryArgs args;
  args.MainKey = hkey::LocalMachine;
  args.KeyPath = keyPath;
  return args;
}

}  // namespace

frmPrintParameters::frmPrintParameters(Registry& registry, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      registry_(registry),
      options_(new QButtonGroup(this)),
      command2_(new QPushButton(QString::fromUtf8("&Standard"), this)),
      command1_(new QPushButton(QString::fromUtf8("&OK"), this)) {
  setObjectName("frmPrintParameters");
  setWindowTitle("Print Parameters");
  // Sizes and positions are given in twips and turned into pixels.
  setFixedSize(TwipsToPixels(5115), TwipsToPixels(2850));
  // Any registry call may ask the program to end; this lambda then throws a TerminateRequest
  // naming this component.
  registry_.Events.PleaseTerminate = [] {
    throw TerminateRequest(std::string("VelmoraST.") + kComponent);
  };

  for (size_t i = 0; i < checks_.size(); ++i) {
    auto* check = new QCheckBox(QString::fromUtf8(kSwitches[i].text), this);
    check->setObjectName(kSwitches[i].name);
    // Boxes stack 300 twips apart starting at 150, so the fourth sits at 1050.
    check->setGeometry(TwipsRect<QRect>(120, 150 + 300 * static_cast<int>(i), 3045, 225));
    // A grey box clicked becomes checked; from then on clicks only toggle. Grey comes back only
    // from the registry or "Standard".
    QObject::connect(check, &QCheckBox::clicked, [check] { check->setTristate(false); });
    checks_[i] = check;
  }

  auto* frame = new QGroupBox("Alternative DC Printing", this);
  frame->setObjectName("Frame1");
  frame->setGeometry(TwipsRect<QRect>(90, 1380, 3075, 1275));
  for (size_t i = 0; i < optAltPrintDC_.size(); ++i) {
    auto* option = new QRadioButton(kOptions[i], frame);
    option->setObjectName("optAltPrintDC");
    // The third option, with the longest text, is wider.
    option->setGeometry(
        TwipsRect<QRect>(150, 270 + 240 * static_cast<int>(i), i == 2 ? 2685 : 2505, 195));
    // The button's id in the group is its index, which is also the number stored for it.
    options_->addButton(option, static_cast<int>(i));
    optAltPrintDC_[i] = option;
  }

  command2_->setObjectName("Command2");
  command2_->setGeometry(TwipsRect<QRect>(3330, 1770, 1635, 405));
  command1_->setObjectName("Command1");
  command1_->setGeometry(TwipsRect<QRect>(3330, 2280, 1635, 405));
  // Enter confirms with "&OK": Qt would make the first button, "&Standard", the default, and
  // that empties every setting at once.
  command2_->setAutoDefault(false);
  command1_->setDefault(true);
  QObject::connect(command1_, &QPushButton::clicked,
                   [this] { OnButton(&frmPrintParameters::Command1_Click); });
  QObject::connect(command2_, &QPushButton::clicked,
                   [this] { OnButton(&frmPrintParameters::Command2_Click); });
}

void frmPrintParameters::ShowModal() {
  GetAllMySettings();
  exec();
  termination_.RaiseHeld();
}

void frmPrintParameters::OnButton(void (frmPrintParameters::*handler)()) {
  // When Run reports true, the dialog ends through reject, as if cancelled.
  if (termination_.Run([this, handler] { (this->*handler)(); })) reject();
}

int frmPrintParameters::zzzRegCheckVal(const std::string& valueName, const std::string& keyPath) {
  const RegistryArgs args = At(keyPath);
  // kGrey is also the default here, so a value that reads back as 2 or gives the default shows
  // grey; any other value is read as a boolean defaulting to true.
  if (registry_.ValueLong(valueName, kGrey, args) == kGrey) return kGrey;
  return registry_.ValueBoolean(valueName, true, args) ? kChecked : kUnchecked;
}

std::string frmPrintParameters::zzzValToBoolDef(int state) {
  switch (state) {
    case kChecked:
      return "1";
    case kUnchecked:
      return "0";
    default:
      // Grey stores an empty text, leaving the choice to the product.
      return "";
  }
}

void frmPrintParameters::SetState(QCheckBox& check, int state) {
  check.setTristate(state == kGrey);
  check.setCheckState(state == kGrey      ? Qt::PartiallyChecked
                      : state == kChecked ? Qt::Checked
                                          : Qt::Unchecked);
}

int frmPrintParameters::SelectedOption() const {
  return options_->checkedId();
}

// An exclusive group never lets its checked button go, so it is opened for the change: a
// stored number without an option leaves none selected.
void frmPrintParameters::SelectOption(int index) {
  options_->setExclusive(false);
  for (size_t i = 0; i < optAltPrintDC_.size(); ++i) {
    optAltPrintDC_[i]->setChecked(static_cast<int>(i) == index);
  }
  options_->setExclusive(true);
}

void frmPrintParameters::GetAllMySettings() {
  Guard guard(kComponent, "GetAllMySettings");
  for (size_t i = 0; i < checks_.size(); ++i) {
    guard.Do([&] { SetState(*checks_[i], zzzRegCheckVal(kSwitches[i].value, kProductKey)); });
  }
  // The stored number selects the option of that index; a read giving the default 0 selects the
  // first.
  guard.Do([&] { SelectOption(registry_.ValueLong(kAlternativeDC, 0, At(kCellEditKey))); });
}

std::string frmPrintParameters::SetAllMySettings() {
  Guard guard(kComponent, "SetAllMySettings");
  std::string failure;
  const auto write = [&](const char* keyPath, const char* name, const std::string& text) {
    std::string error = kNotWritten;
    guard.Do([&] { error = registry_.WriteText(name, At(keyPath), text); });
    // Only the first non-empty error is kept: writes answering "", "A", "B" leave failure at "A",
    // and the later writes still run.
    if (failure.empty()) failure = error;
  };
  for (size_t i = 0; i < checks_.size(); ++i) {
    const Qt::CheckState shown = checks_[i]->checkState();
    const int state = shown == Qt::PartiallyChecked ? kGrey
                      : shown == Qt::Checked        ? kChecked
                                                    : kUnchecked;
    write(kProductKey, kSwitches[i].value, zzzValToBoolDef(state));
  }
  const int option = SelectedOption();
  // Option 0 stores an empty text and options 1 to 3 their number; with none selected (-1) the
  // value is left as it is.
  if (option == 0) write(kCellEditKey, kAlternativeDC, "");
  if (option > 0) write(kCellEditKey, kAlternativeDC, std::to_string(option));
  return failure;
}

bool frmPrintParameters::Saved() {
  const std::string failure = SetAllMySettings();
  if (!failure.empty())
    Ui::Get().MessageBox(kNotSaved + failure, "", Ui::Buttons::Ok, Ui::Icon::Critical);
  return failure.empty();
}

// A failed write keeps the dialog open with the user's choices, so that they are not lost.
void frmPrintParameters::Command1_Click() {
  Guard guard(kComponent, "Command1_Click");
  bool saved = false;
  guard.Do([&] { saved = Saved(); });
  if (saved) accept();
}

void frmPrintParameters::Command2_Click() {
  Guard guard(kComponent, "Command2_Click");
  guard.Do([&] {
    // Standard writes immediately but keeps the dialog open; Saved reports a failure itself, so
    // its result is not used.
    for (QCheckBox* check : checks_) SetState(*check, kGrey);
    SelectOption(0);
  });
  guard.Do([&] { Saved(); });
}

}  // namespace velmora
