#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "net/frmAuthentification.h"
#include "platform/host/Twips.h"
#include "support/ScriptedUi.h"

namespace velmora {
namespace {

// Runs `user` once the dialog is up, as a user at its keyboard would.
void WhenShown(frmAuthentification& dialog, std::function<void()> user) {
  QTimer::singleShot(0, &dialog, [&dialog, user] {
    ASSERT_TRUE(dialog.isVisible());
    user();
  });
}

TEST(LoginDialog, EnterConfirmsOnlyOnceThePasswordChanged) {
  testing::ScriptedUi ui;
  ui.SetCursor(Ui::Cursor::Busy);
  frmAuthentification dialog;
  std::string user = "hans", password;
  bool save = true;
  bool stillOpenAfterFirstEnter = false;
  WhenShown(dialog, [&] {
    QTest::keyClick(dialog.PasswordBox(), Qt::Key_Return);
    stillOpenAfterFirstEnter = dialog.isVisible();
    QTest::keyClicks(dialog.PasswordBox(), "geheim");
    QTest::keyClick(dialog.PasswordBox(), Qt::Key_Return);
  });
  EXPECT_TRUE(dialog.GetAuth(user, password, save));
  EXPECT_TRUE(stillOpenAfterFirstEnter);
  EXPECT_EQ(user, "hans");
  EXPECT_EQ(password, "geheim");
  EXPECT_FALSE(save);
  // The default pointer while it is open, the caller's afterwards.
  EXPECT_EQ(ui.Cursors(),
            (std::vector<Ui::Cursor>{Ui::Cursor::Busy, Ui::Cursor::Default, Ui::Cursor::Busy}));
}

TEST(LoginDialog, CancellingKeepsTheValues) {
  frmAuthentification dialog;
  std::string user = "hans", password = "alt";
  bool save = true;
  WhenShown(dialog, [&] {
    EXPECT_EQ(dialog.UserBox()->text(), "hans");
    EXPECT_EQ(dialog.PasswordBox()->text(), "alt");
    QTest::keyClicks(dialog.UserBox(), "-neu");
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  EXPECT_FALSE(dialog.GetAuth(user, password, save));
  EXPECT_EQ(user, "hans");
  EXPECT_EQ(password, "alt");
  EXPECT_TRUE(save);

  frmAuthentification again;
  WhenShown(again, [&] { QTest::mouseClick(again.AbortButton(), Qt::LeftButton); });
  EXPECT_FALSE(again.GetAuth(user, password, save));
}

// A password filled in from the last prompt counts as a change: Enter confirms it.
TEST(LoginDialog, AFilledInPasswordCanBeConfirmedWithEnter) {
  frmAuthentification dialog;
  std::string user = "hans", password = "alt";
  bool save = true;
  WhenShown(dialog, [&] { QTest::keyClick(dialog.UserBox(), Qt::Key_Return); });
  EXPECT_TRUE(dialog.GetAuth(user, password, save));
  EXPECT_EQ(password, "alt");
}

// Fixed size from the design, centred across and a third of the free height from the top.
TEST(LoginDialog, SizeAndPlace) {
  frmAuthentification dialog;
  QPoint shownAt;
  WhenShown(dialog, [&] {
    shownAt = dialog.pos();
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  });
  std::string user, password;
  bool save = true;
  EXPECT_TRUE(dialog.GetAuth(user, password, save));
  EXPECT_EQ(dialog.size(), QSize(TwipsToPixels(4845), TwipsToPixels(2805)));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(shownAt,
            QPoint((screen.width() - dialog.width()) / 2, (screen.height() - dialog.height()) / 3));
  EXPECT_EQ(dialog.windowTitle(), "Proxy-Authentifikation");
}

}  // namespace
}  // namespace velmora
