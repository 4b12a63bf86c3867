#pragma once

#include <QDialog>
#include <array>
#include <string>

#include "base/HeldTermination.h"
#include "platform/registry/vlmRegistry.h"

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QRadioButton;

namespace velmora {

// The print options of the product-management product: four switches, each on, off or left to
// the product (grey), and the alternative device-context printing.
class frmPrintParameters : public QDialog {
 public:
  // The check boxes' states as stored.
  static constexpr int kUnchecked = 0;
  static constexpr int kChecked = 1;
  static constexpr int kGrey = 2;

  explicit frmPrintParameters(Registry& registry, QWidget* parent = nullptr);

  // Loads the settings and shows the dialog modally. An order to end given meanwhile is raised
  // again here, once the dialog has closed.
  void ShowModal();

  // Fills the controls from the registry.
  void GetAllMySettings();
  // Writes the controls to the registry: "" when every value was written, else the first
  // failure's text.
  std::string SetAllMySettings();

  // The check boxes in the order of their values; the options by their stored number.
  QCheckBox* CheckBox(int index) const { return checks_.at(index); }
  QRadioButton* Option(int index) const { return optAltPrintDC_.at(index); }
  QPushButton* StandardButton() const { return command2_; }
  QPushButton* OkButton() const { return command1_; }

 private:
  int zzzRegCheckVal(const std::string& valueName, const std::string& keyPath);
  static std::string zzzValToBoolDef(int state);
  // The selected option's index; -1 when none is.
  int SelectedOption() const;
  void SelectOption(int index);
  void SetState(QCheckBox& check, int state);
  // Writes the settings; a failure is told to the user. True when all were written.
  bool Saved();
  void Command1_Click();
  void Command2_Click();
  void OnButton(void (frmPrintParameters::*handler)());

  vlmRegistry registry_;
  std::array<QCheckBox*, 4> checks_{};
  std::array<QRadioButton*, 4> optAltPrintDC_{};
  QButtonGroup* options_;
  QPushButton* command2_;
  QPushButton* command1_;
  HeldTermination termination_;
};

}  // namespace velmora
