/*
 * Drives the Qt implementation of the Ui interface through real dialogs. Each test queues a
 * handler with OnNextDialog before the blocking call, and the handler clicks, presses keys in,
 * accepts or rejects the modal window that call opens. The checks cover the German labels and
 * title of message boxes, what Escape and Enter return, file and folder dialogs being cancelled or
 * accepted, the folder picker's starting directory, and copying a box's text with Ctrl+C.
 */
#include "app/QtUi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "support/TempFolder.h"

namespace velmora {
namespace {

// Acts on the dialog the next call opens, once it is up.
void OnNextDialog(std::function<void(QWidget*)> user) {
  // A zero timer fires only once an event loop runs, which is inside the modal dialog's own loop,
  // so the handler must be queued before the call that blocks. A failing ASSERT here returns from
  // the lambda only and leaves the dialog open.
  QTimer::singleShot(0, [user] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    user(dialog);
  });
}

TEST(QtUi, MessageBoxesSpeakGerman) {
  QtUi ui;
  QStringList buttons;
  QString title;
  OnNextDialog([&](QWidget* box) {
    title = box->windowTitle();
    // The labels are collected before any click, because the click closes the box.
    for (auto* button : box->findChildren<QPushButton*>()) buttons << button->text();
    for (auto* button : box->findChildren<QPushButton*>()) {
      if (button->text().contains("Ja")) QTest::mouseClick(button, Qt::LeftButton);
    }
  });
  // Yes comes back only because the handler clicked the button whose label contains Ja.
  EXPECT_EQ(ui.MessageBox("Weiter?", "", Ui::Buttons::YesNo, Ui::Icon::Question), Ui::Answer::Yes);
  EXPECT_EQ(title, "VelmoraST");
  buttons.sort();
  // Sorted so the check does not depend on the order findChildren returns the buttons.
  EXPECT_EQ(buttons, (QStringList{"&Ja", "&Nein"}));

  OnNextDialog([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
  // Escape on an OK/Cancel box yields Cancel.
  EXPECT_EQ(ui.MessageBox("Abbrechen?", "Frage", Ui::Buttons::OkCancel), Ui::Answer::Cancel);

  // A result that would be lost offers to save it: Enter saves, Escape closes.
  buttons.clear();
  OnNextDialog([&](QWidget* box) {
    for (auto* button : box->findChildren<QPushButton*>()) buttons << button->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  // Return presses the default button, Speichern here, so Enter saves.
  EXPECT_EQ(ui.MessageBox("Nicht gesendet.", "", Ui::Buttons::SaveClose), Ui::Answer::Save);
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"Schlie\u00DFen", "Speichern"}));
  OnNextDialog([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
  EXPECT_EQ(ui.MessageBox("Nicht gesendet.", "", Ui::Buttons::SaveClose), Ui::Answer::Close);
}

TEST(QtUi, FileDialogsChooseOrCancel) {
  testing::TempFolder folder;
  QtUi ui;
  Ui::FileDialog save;
  save.save = true;
  save.title = "Save Protocol";
  save.folder = folder.Path();
  // The proposed name is kept when the dialog is accepted unchanged, so chosen becomes the folder
  // and this name joined by a slash.
  save.fileName = "VLMProt 20261213 120000.log";
  save.filters = {{"*.txt", "*.txt"}};
  OnNextDialog([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  // A cancelled dialog returns false and leaves chosen empty.
  EXPECT_FALSE(ui.AskFile(save));
  EXPECT_EQ(save.chosen, "");

  OnNextDialog([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
  EXPECT_TRUE(ui.AskFile(save));
  EXPECT_EQ(save.chosen, folder.Path() + "/VLMProt 20261213 120000.log");

  OnNextDialog([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  // The second argument is the preselected folder, which an accepted picker returns; the third is
  // the root it opens in without one.
  EXPECT_FALSE(ui.PickFolder("Datenpfad", folder.Path(), "/"));
  OnNextDialog([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
  EXPECT_EQ(ui.PickFolder("Datenpfad", folder.Path(), "/"), folder.Path());
}

// Without a preselection the picker opens in the root it is given, with nothing selected.
TEST(QtUi, TheFolderPickerOpensInItsRoot) {
  QtUi ui;
  testing::TempFolder root;
  QString opened;
  QStringList selected;
  OnNextDialog([&](QWidget* dialog) {
    auto* picker = static_cast<QFileDialog*>(dialog);
    opened = picker->directory().absolutePath();
    selected = picker->selectedFiles();
    picker->reject();
  });
  EXPECT_FALSE(ui.PickFolder("Datenpfad", "", root.Path()));
  EXPECT_EQ(opened.toStdString(), root.Path());
  // The selection may be empty or the opened directory itself; either counts as nothing picked.
  EXPECT_TRUE(selected.isEmpty() || selected == QStringList{opened})
      << selected.join(",").toStdString();
}

// Ctrl+C in a box puts its text on the clipboard, to be passed on to the hotline.
TEST(QtUi, ABoxTextCanBeCopied) {
  QtUi ui;
  OnNextDialog([](QWidget* box) {
    box->activateWindow();
    // The box must be the active window for the key presses to reach it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(box));
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Return);
  });
  // The text has a CRLF break and a non-ASCII letter; the clipboard must hold it unchanged, so the
  // expected text is decoded as UTF-8.
  ui.MessageBox("Antwort des WebServers für das Protokoll:\r\nOK 7");
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QString::fromUtf8("Antwort des WebServers für das Protokoll:\r\nOK 7"));
}

}  // namespace
}  // namespace velmora
