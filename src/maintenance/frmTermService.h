#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "base/HeldTermination.h"
#include "platform/registry/vlmRegistry.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;

namespace velmora {

// Whether the product-management product keeps its computer identity per computer or per user
// on a terminal server: automatic detection, per user, per computer.
class frmTermService : public QDialog {
 public:
  // `registry` is the program's shared instance; the dialog takes over its order-to-end event
  // while it lives.
  frmTermService(vlmRegistry& registry, QWidget* owner);
  ~frmTermService() override;

  // Loads the stored state and shows the dialog modally, centred on its owner. An order to end
  // given meanwhile is raised again here, once the dialog has closed.
  void ShowModal();
  // Reads the stored state into the status label and the options.
  void Form_Load();

  QRadioButton* Option(int index) const { return optCIDPerUser_.at(index); }
  QLabel* Status() const { return lblStatusRegistry_; }
  QPushButton* OkButton() const { return btnOK_; }
  QPushButton* AbortButton() const { return btnAbort_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void btnOK_Click();
  void OnButton(void (frmTermService::*handler)());

  vlmRegistry& registry_;
  std::function<void()> previousTerminate_;
  std::array<QRadioButton*, 3> optCIDPerUser_{};
  QButtonGroup* options_;
  QLabel* lblStatusRegistry_;
  QPushButton* btnAbort_;
  QPushButton* btnOK_;
  HeldTermination termination_;
};

}  // namespace velmora
