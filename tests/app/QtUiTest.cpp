#include "app/QtUi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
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
    for (auto* button : box->findChildren<QPushButton*>()) buttons << button->text();
    for (auto* button : box->findChildren<QPushButton*>()) {
      if (button->text().contains("Ja")) QTest::mouseClick(button, Qt::LeftButton);
    }
  });
  EXPECT_EQ(ui.MessageBox("Weiter?", "", Ui::Buttons::YesNo, Ui::Icon::Question), Ui::Answer::Yes);
  EXPECT_EQ(title, "VelmoraST");
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"&Ja", "&Nein"}));

  OnNextDialog([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
  EXPECT_EQ(ui.MessageBox("Abbrechen?", "Frage", Ui::Buttons::OkCancel), Ui::Answer::Cancel);
}

TEST(QtUi, FileDialogsChooseOrCancel) {
  testing::TempFolder folder;
  QtUi ui;
  Ui::FileDialog save;
  save.save = true;
  save.title = "Save Protocol";
  save.folder = folder.Path();
  save.fileName = "VLMProt 20261213 120000.log";
  save.filters = {{"*.txt", "*.txt"}};
  OnNextDialog([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  EXPECT_FALSE(ui.AskFile(save));
  EXPECT_EQ(save.chosen, "");

  OnNextDialog([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
  EXPECT_TRUE(ui.AskFile(save));
  EXPECT_EQ(save.chosen, folder.Path() + "/VLMProt 20261213 120000.log");

  OnNextDialog([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  EXPECT_FALSE(ui.PickFolder("Datenpfad", folder.Path(), "/"));
  OnNextDialog([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
  EXPECT_EQ(ui.PickFolder("Datenpfad", folder.Path(), "/"), folder.Path());
}

}  // namespace
}  // namespace velmora
