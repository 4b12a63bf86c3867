/*
 * Answers the Ui interface with modal Qt dialogs, each parented to the main window when one is
 * set. Messages map the Ui buttons and icons onto a QMessageBox, and map the clicked button back
 * onto an Answer. File and folder requests use Qt's own file dialog, and a picture is shown scaled
 * to the screen so the user can send or cancel it. The busy cursor uses Qt's override cursor.
 */
#include "app/QtUi.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include "net/frmAuthentification.h"

namespace velmora {
namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

QMessageBox::Icon IconOf(Ui::Icon icon) {
  switch (icon) {
    case Ui::Icon::Information:
      return QMessageBox::Information;
    case Ui::Icon::Exclamation:
      return QMessageBox::Warning;
    case Ui::Icon::Critical:
      return QMessageBox::Critical;
    case Ui::Icon::Question:
      return QMessageBox::Question;
    case Ui::Icon::None:
      break;
  }
  // Icon::None, and any unlisted value, shows no icon.
  return QMessageBox::NoIcon;
}

// "Text-Dateien (*.txt)"; a description that is its own pattern stands alone.
QString NameFilter(const std::pair<std::string, std::string>& filter) {
  const auto& [description, pattern] = filter;
  // An empty pattern also leaves the description alone: ("Alle", "") gives "Alle".
  if (pattern.empty() || description == pattern) return Text(description);
  return Text(description + " (" + pattern + ")");
}

}  // namespace

Ui::Answer QtUi::ShowMessage(const std::string& text, const std::string& title, Buttons buttons,
                             Icon icon) {
  QMessageBox box(IconOf(icon), Text(title), Text(text), QMessageBox::NoButton, mainWindow_);
  switch (buttons) {
    case Buttons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case Buttons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case Buttons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case Buttons::SaveClose:
      box.setStandardButtons(QMessageBox::Save | QMessageBox::Close);
      // Save is the default button, so Enter saves.
      box.setDefaultButton(QMessageBox::Save);
      break;
  }
  // Ctrl+C copies the box's text, so that the user can pass an answer on to the hotline.
  const QShortcut copy(QKeySequence::Copy, &box,
                       [&box] { QGuiApplication::clipboard()->setText(box.text()); });
  // Cancel, Close and any other result fall to the default branch and take the buttons' dismissed
  // answer.
  switch (box.exec()) {
    case QMessageBox::Ok:
      return Answer::Ok;
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    case QMessageBox::Save:
      return Answer::Save;
    default:
      return Dismissed(buttons);
  }
}

bool QtUi::PromptCredentials(const std::string&, std::string& user, std::string& password) {
  frmAuthentification dialog(mainWindow_);
  bool save = false;
  // The dialog's save choice is received but not returned, and the caption is not used.
  return dialog.GetAuth(user, password, save);
}

// Qt's own dialog, not the desktop's: it speaks German with the program and needs no desktop.
bool QtUi::AskFile(FileDialog& request) {
  QFileDialog dialog(mainWindow_, Text(request.title), Text(request.folder));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  QStringList filters;
  for (const auto& filter : request.filters) filters << NameFilter(filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // filterIndex is 1-based and clamped: 0 selects the first filter, and 5 with three filters
    // selects the third.
    const int index = std::clamp(request.filterIndex, 1, static_cast<int>(filters.size()));
    dialog.selectNameFilter(filters[index - 1]);
  }
  dialog.selectFile(Text(request.fileName));
  // A rejected dialog leaves chosen and filterIndex unchanged.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  request.chosen = dialog.selectedFiles().first().toStdString();
  // The index is written back 1-based; with no filters, indexOf gives -1, so it becomes 0.
  request.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return true;
}

std::optional<std::string> QtUi::PickFolder(const std::string& title,
                                            const std::string& preselected,
                                            const std::string& root) {
  QFileDialog dialog(mainWindow_, Text(title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (preselected.empty()) {
    dialog.setDirectory(Text(root));
  } else {
    const QFileInfo folder(Text(preselected));
    // A preselected folder opens in its parent with itself selected: /home/a/b opens /home/a with
    // b selected.
    dialog.setDirectory(folder.absolutePath());
    dialog.selectFile(folder.fileName());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first().toStdString();
}

bool QtUi::ConfirmPicture(const std::string& caption, const std::string& text,
                          const std::string& bitmap) {
  QPixmap picture;
  // The picture arrives as BMP bytes in memory; a failed load leaves the pixmap null.
  picture.loadFromData(reinterpret_cast<const uchar*>(bitmap.data()),
                       static_cast<uint>(bitmap.size()), "BMP");
  QDialog dialog(mainWindow_);
  dialog.setWindowTitle(Text(caption));
  // The layout, labels and buttons are parented to the dialog, which deletes them when it goes out
  // of scope.
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(Text(text), &dialog));
  auto* shown = new QLabel(&dialog);
  // At most four fifths of the screen, so that the buttons stay in reach.
  const QSize room = (mainWindow_ && mainWindow_->screen() ? mainWindow_->screen()
                                                           : QGuiApplication::primaryScreen())
                         ->availableGeometry()
                         .size() *
                     4 / 5;
  // KeepAspectRatio fits the picture inside room: on an available 1920×1080, room is 1536×864, and
  // a 2000×1000 picture becomes 1536×768.
  shown->setPixmap(picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  layout->addWidget(shown);
  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton("Senden", QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton("Abbrechen", QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  return dialog.exec() == QDialog::Accepted;
}

Ui::Cursor QtUi::SetCursor(Cursor cursor) {
  const Cursor previous = cursor_;
  // An unchanged cursor leaves Qt alone; Busy pushes the wait cursor, and any other cursor pops
  // Qt's override.
  if (cursor == previous) return previous;
  if (cursor == Cursor::Busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
  cursor_ = cursor;
  return previous;
}

void QtUi::PumpEvents() {
  QApplication::processEvents();
}

void QtUi::SetMainCaption(const std::string& caption) {
  // Without a main window, there is nothing to title, and RepaintMain likewise has nothing to
  // repaint.
  if (mainWindow_) mainWindow_->setWindowTitle(Text(caption));
}

void QtUi::RepaintMain() {
  if (mainWindow_) mainWindow_->repaint();
}

}  // namespace velmora
