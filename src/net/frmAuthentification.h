#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

// The proxy login dialog: user name and password for a proxy that asks for a login.
class frmAuthentification : public QDialog {
 public:
  explicit frmAuthentification(QWidget* parent = nullptr);

  // Shows the dialog modally with the fields filled. True when the user confirmed: then user
  // and password hold what was typed and save is false; otherwise nothing changes.
  bool GetAuth(std::string& user, std::string& password, bool& save);

  QLineEdit* UserBox() const { return txtUser_; }
  QLineEdit* PasswordBox() const { return txtPwd_; }
  QPushButton* OkButton() const { return btnOK_; }
  QPushButton* AbortButton() const { return btnAbort_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* txtUser_;
  QLineEdit* txtPwd_;
  QPushButton* btnAbort_;
  QPushButton* btnOK_;
  bool okPressed_ = false;
};

}  // namespace velmora
