/*
 * Shows a fixed-size proxy login dialog, centred across the primary screen and placed a third of
 * the way down. GetAuth prefills the user and password, runs the dialog modally and hands back the
 * edited texts only when OK was pressed. Both buttons merely hide the dialog, which ends exec;
 * okPressed_ is what tells OK apart from cancel or closing. OK becomes the Enter default only
 * after the password text changes.
 */
#include "net/frmAuthentification.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "platform/host/Twips.h"
#include "platform/host/Ui.h"

namespace velmora {
namespace {

QLabel* NewLabel(QWidget* parent, const char* text, QRect place) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setGeometry(place);
  return label;
}

}  // namespace

frmAuthentification::frmAuthentification(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      txtUser_(new QLineEdit(this)),
      txtPwd_(new QLineEdit(this)),
      btnAbort_(new QPushButton(QString::fromUtf8("&Abbrechen"), this)),
      btnOK_(new QPushButton(QString::fromUtf8("&OK"), this)) {
  setWindowTitle(QString::fromUtf8("Proxy-Authentifikation"));
  setFixedSize(TwipsToPixels(4845), TwipsToPixels(2805));
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
  setPalette(background);

  QLabel* caption = NewLabel(this,
                             "Ihre Internet-Konfiguration verwendet einen Proxy-Server mit "
                             "Anmeldung. Bitte geben Sie Ihre Anmelde-Daten an.",
                             TwipsRect<QRect>(90, 90, 4635, 1335));
  caption->setWordWrap(true);
  caption->setAlignment(Qt::AlignCenter);
  caption->setFrameShape(QFrame::Box);
  caption->setAutoFillBackground(true);
  QPalette yellow = caption->palette();
  yellow.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xC0));
  caption->setPalette(yellow);

  // The user label's box reaches into the text box beside it: beneath it, it takes no click
  // meant for the text box.
  QLabel* user = NewLabel(this, "&Benutzer-Name :", TwipsRect<QRect>(990, 1560, 1395, 255));
  user->setBuddy(txtUser_);
  user->lower();
  txtUser_->setGeometry(TwipsRect<QRect>(2250, 1500, 1605, 285));
  NewLabel(this, "&Passwort :", TwipsRect<QRect>(990, 1860, 1215, 195))->setBuddy(txtPwd_);
  txtPwd_->setGeometry(TwipsRect<QRect>(2250, 1830, 1605, 285));
  txtPwd_->setEchoMode(QLineEdit::Password);

  auto* separator = new QFrame(this);
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  separator->setGeometry(TwipsRect<QRect>(-30, 2190, 5295, 135));

  btnAbort_->setGeometry(TwipsRect<QRect>(2340, 2430, 1155, 315));
  btnOK_->setGeometry(TwipsRect<QRect>(3600, 2430, 1155, 315));
  // Neither button may become the default by itself: Enter confirms only once the password
  // was changed.
  btnAbort_->setAutoDefault(false);
  btnOK_->setAutoDefault(false);
  QObject::connect(txtPwd_, &QLineEdit::textChanged, [this] { btnOK_->setDefault(true); });
  QObject::connect(btnOK_, &QPushButton::clicked, [this] {
    // The flag must be set before hide(), because hiding ends exec and GetAuth reads the flag
    // right afterwards.
    okPressed_ = true;
    hide();
  });
  QObject::connect(btnAbort_, &QPushButton::clicked, [this] { hide(); });
}

// Centred across, a third of the free height from the top.
void frmAuthentification::showEvent(QShowEvent* event) {
  if (const QScreen* screen = QApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // With a 1080-pixel screen and a 187-pixel dialog, the top lands at (1080 - 187) / 3 = 297.
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 3);
  }
  QDialog::showEvent(event);
}

bool frmAuthentification::GetAuth(std::string& user, std::string& password, bool& save) {
  txtUser_->setText(QString::fromStdString(user));
  // Filling in a password is a change like typing one, as the login dialog always behaved.
  txtPwd_->setText(QString::fromStdString(password));
  // The cursor in use is saved and the default arrow is shown while the dialog waits; the saved
  // cursor returns after exec.
  const Ui::Cursor previous = Ui::Get().SetCursor(Ui::Cursor::Default);
  exec();
  Ui::Get().SetCursor(previous);
  // On cancel, user, password and save keep the caller's values.
  if (!okPressed_) return false;
  save = false;
  user = txtUser_->text().toStdString();
  password = txtPwd_->text().toStdString();
  return true;
}

}  // namespace velmora
