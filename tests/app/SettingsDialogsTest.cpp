// The two settings dialogs of the main window, on Qt's offscreen platform with real clicks.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <optional>

#include "fixtures/TestMachine.h"
#include "maintenance/frmPrintParameters.h"
#include "maintenance/frmTermService.h"
#include "platform/host/Twips.h"
#include "support/ErrorLogSandbox.h"
#include "support/ScriptedUi.h"

namespace velmora {
namespace {

using Operation = testing::FailingFileSystem::Operation;

constexpr const char* kProductKey = "SOFTWARE\\Velmora\\Sortiva";
constexpr const char* kCellEditKey = "SOFTWARE\\Velmora\\Sortiva\\qdxCellEdH";
constexpr const char* kSwitches[] = {"UseTXPrinting", "UseRTFPrinting", "Win98PrintFix",
                                     "LegacyTemplatePreview"};
const std::string kNotSaved = "VelmoraST|Die Einstellungen konnten nicht gespeichert werden: ";

// The machine's registry, which raises an order to end on the first read or write once armed,
// as a registry class does when the error service orders the end.
class EndingRegistry : public WineRegistry {
 public:
  using WineRegistry::WineRegistry;
  bool armed = false;

  int32_t OpenKey(int32_t root, std::string_view path) override {
    if (armed) throw TerminateRequest("VelmoraST.test");
    return WineRegistry::OpenKey(root, path);
  }
  int32_t QueryValue(int32_t root, std::string_view path, std::string_view name, uint32_t& type,
                     Bytes& data) override {
    if (armed) throw TerminateRequest("VelmoraST.test");
    return WineRegistry::QueryValue(root, path, name, type, data);
  }
  int32_t SetValue(int32_t root, std::string_view path, std::string_view name, uint32_t type,
                   const Bytes& data) override {
    if (armed) throw TerminateRequest("VelmoraST.test");
    return WineRegistry::SetValue(root, path, name, type, data);
  }
};

// Runs `user` once the dialog's modal loop is up, as a user at the mouse would.
void WhenShown(QDialog& dialog, std::function<void()> user) {
  QTimer::singleShot(0, &dialog, [&dialog, user] {
    ASSERT_TRUE(dialog.isVisible());
    user();
  });
}

// On the box or the round button, where a user clicks a check box or an option.
void Click(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

class SettingsDialogsTest : public ::testing::Test {
 protected:
  std::optional<std::string> Read(const std::string& key, const std::string& name) {
    return machine_.Read(hkey::LocalMachine, key, name);
  }

  std::vector<std::optional<std::string>> PrintValues() {
    std::vector<std::optional<std::string>> values;
    for (const char* name : kSwitches) values.push_back(Read(kProductKey, name));
    values.push_back(Read(kCellEditKey, "PrintAlternativeDC"));
    return values;
  }

  testing::ErrorLogSandbox sandbox_;
  testing::TestMachine machine_;
  testing::ScriptedUi ui_;
};

// What a stored text shows: not a number or 2 is grey; otherwise the boolean reading.
TEST_F(SettingsDialogsTest, StoredSwitchesShowTheirState) {
  struct Case {
    std::optional<std::string> stored;
    Qt::CheckState shown;
  };
  const Case cases[] = {{"TRUE", Qt::PartiallyChecked},
                        {"1", Qt::Checked},
                        {"0", Qt::Unchecked},
                        {"2", Qt::PartiallyChecked},
                        {"", Qt::PartiallyChecked},
                        {std::nullopt, Qt::PartiallyChecked},
                        {"-1", Qt::Checked},
                        {"7", Qt::Checked}};
  for (const Case& c : cases) {
    testing::TestMachine machine;
    if (c.stored) machine.Text(hkey::LocalMachine, kProductKey, "Win98PrintFix", *c.stored);
    frmPrintParameters dialog(machine.Registry());
    dialog.GetAllMySettings();
    EXPECT_EQ(dialog.CheckBox(2)->checkState(), c.shown) << c.stored.value_or("(missing)");
  }
}

// The option is the stored number; one without an option leaves none selected, and then none
// is written.
TEST_F(SettingsDialogsTest, TheAlternativePrintingOption) {
  struct Case {
    std::optional<std::string> stored;
    int selected;
  };
  const Case cases[] = {{"3", 3}, {"1", 1}, {"", 0}, {std::nullopt, 0}, {"7", -1}, {"-1", -1}};
  for (const Case& c : cases) {
    testing::TestMachine machine;
    if (c.stored) machine.Text(hkey::LocalMachine, kCellEditKey, "PrintAlternativeDC", *c.stored);
    frmPrintParameters dialog(machine.Registry());
    dialog.GetAllMySettings();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(dialog.Option(i)->isChecked(), i == c.selected) << c.stored.value_or("-") << i;
    }
    EXPECT_EQ(dialog.SetAllMySettings(), "");
    EXPECT_EQ(machine.Read(hkey::LocalMachine, kCellEditKey, "PrintAlternativeDC"),
              c.selected == 0 ? "" : c.stored);
  }
  EXPECT_EQ(frmPrintParameters(machine_.Registry()).Option(3)->text(), "SRCCOPY");
}

// Grey, clicked, becomes checked; further clicks only toggle. OK writes each state and closes.
TEST_F(SettingsDialogsTest, ClicksOnTheSwitchesAndOk) {
  machine_.Text(hkey::LocalMachine, kProductKey, "UseRTFPrinting", "0");
  machine_.Text(hkey::LocalMachine, kProductKey, "Win98PrintFix", "1");
  frmPrintParameters dialog(machine_.Registry());
  std::vector<Qt::CheckState> seen;
  WhenShown(dialog, [&] {
    QCheckBox* tx = dialog.CheckBox(0);
    for (int click = 0; click < 3; ++click) {
      seen.push_back(tx->checkState());
      Click(tx);
    }
    seen.push_back(tx->checkState());
    Click(dialog.CheckBox(1));
    Click(dialog.Option(2));
    Click(dialog.OkButton());
  });
  dialog.ShowModal();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(seen, (std::vector<Qt::CheckState>{Qt::PartiallyChecked, Qt::Checked, Qt::Unchecked,
                                               Qt::Checked}));
  EXPECT_EQ(PrintValues(), (std::vector<std::optional<std::string>>{"1", "1", "1", "", "2"}));
  EXPECT_TRUE(ui_.Messages().empty());
}

// "Standard" writes at once and stays open; closing afterwards writes nothing more.
TEST_F(SettingsDialogsTest, StandardWritesAtOnceAndStaysOpen) {
  for (const char* name : kSwitches) machine_.Text(hkey::LocalMachine, kProductKey, name, "1");
  machine_.Text(hkey::LocalMachine, kCellEditKey, "PrintAlternativeDC", "3");
  frmPrintParameters dialog(machine_.Registry());
  bool openAfterStandard = false;
  std::vector<std::optional<std::string>> afterStandard;
  WhenShown(dialog, [&] {
    Click(dialog.StandardButton());
    openAfterStandard = dialog.isVisible();
    afterStandard = PrintValues();
    Click(dialog.CheckBox(0));
    dialog.close();
  });
  dialog.ShowModal();
  EXPECT_TRUE(openAfterStandard);
  EXPECT_EQ(afterStandard, (std::vector<std::optional<std::string>>{"", "", "", "", ""}));
  EXPECT_EQ(PrintValues(), afterStandard);
  EXPECT_TRUE(dialog.Option(0)->isChecked());
}

// Enter confirms with OK: the settings are written as shown, never emptied by "&Standard".
TEST_F(SettingsDialogsTest, EnterIsOk) {
  for (const char* name : kSwitches) machine_.Text(hkey::LocalMachine, kProductKey, name, "1");
  machine_.Text(hkey::LocalMachine, kCellEditKey, "PrintAlternativeDC", "3");
  frmPrintParameters dialog(machine_.Registry());
  WhenShown(dialog, [&] {
    dialog.CheckBox(1)->setFocus();
    QTest::keyClick(dialog.CheckBox(1), Qt::Key_Return);
  });
  dialog.ShowModal();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(dialog.OkButton()->isDefault());
  EXPECT_EQ(PrintValues(), (std::vector<std::optional<std::string>>{"1", "1", "1", "1", "3"}));
}

// Closing without OK writes nothing.
TEST_F(SettingsDialogsTest, ClosingWritesNothing) {
  machine_.Text(hkey::LocalMachine, kProductKey, "UseTXPrinting", "0");
  frmPrintParameters dialog(machine_.Registry());
  WhenShown(dialog, [&] {
    Click(dialog.CheckBox(0));
    Click(dialog.CheckBox(3));
    Click(dialog.Option(1));
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  dialog.ShowModal();
  EXPECT_EQ(PrintValues(), (std::vector<std::optional<std::string>>{"0", std::nullopt, std::nullopt,
                                                                    std::nullopt, std::nullopt}));
}

// A refused write is told, and the dialog stays open with the user's choices.
TEST_F(SettingsDialogsTest, PrintSettingsThatCannotBeSaved) {
  frmPrintParameters dialog(machine_.Registry());
  bool openAfterOk = false;
  WhenShown(dialog, [&] {
    Click(dialog.CheckBox(0));
    machine_.Disk().Fail(Operation::ReplaceWith, ENOSPC);
    Click(dialog.OkButton());
    openAfterOk = dialog.isVisible();
    machine_.Disk().Heal();
    Click(dialog.OkButton());
  });
  dialog.ShowModal();
  EXPECT_TRUE(openAfterOk);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_TRUE(ui_.Messages()[0].starts_with(kNotSaved)) << ui_.Messages()[0];
  EXPECT_GT(ui_.Messages()[0].size(), kNotSaved.size());
  EXPECT_EQ(Read(kProductKey, "UseTXPrinting"), "1");
}

// An order to end during loading or from a button reaches the caller as the termination error,
// the dialog closed.
TEST_F(SettingsDialogsTest, AnOrderToEndLeavesThePrintDialog) {
  EndingRegistry registry(machine_.Root());
  registry.armed = true;
  {
    frmPrintParameters dialog(registry);
    try {
      dialog.ShowModal();
      ADD_FAILURE() << "no order to end";
    } catch (const TerminateRequest& request) {
      EXPECT_EQ(request.Source(), "VelmoraST.frmPrintParameters");
    }
  }
  registry.armed = false;
  frmPrintParameters dialog(registry);
  WhenShown(dialog, [&] {
    registry.armed = true;
    Click(dialog.OkButton());
  });
  EXPECT_THROW(dialog.ShowModal(), TerminateRequest);
  EXPECT_FALSE(dialog.isVisible());
}

// The terminal-server mode: the stored text decides status and option.
TEST_F(SettingsDialogsTest, TheStoredTerminalServerMode) {
  struct Case {
    std::optional<std::string> stored;
    const char* status;
    int selected;
  };
  const Case cases[] = {{std::nullopt, "automatische Erkennung", 0},
                        {"", "automatische Erkennung", 0},
                        {"1", "pro Benutzer-Modus", 1},
                        {"0", "pro Computer-Modus", 2},
                        {"2", "", -1},
                        {"ja", "", -1}};
  for (const Case& c : cases) {
    testing::TestMachine machine;
    if (c.stored) machine.Text(hkey::LocalMachine, kProductKey, "CID per User", *c.stored);
    vlmRegistry registry(machine.Registry());
    frmTermService dialog(registry, nullptr);
    dialog.Form_Load();
    EXPECT_EQ(dialog.Status()->text().toStdString(), c.status) << c.stored.value_or("-");
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(dialog.Option(i)->isChecked(), i == c.selected) << c.stored.value_or("-") << i;
    }
  }
}

// OK writes the chosen mode; with none chosen it writes nothing; "Abbrechen" never writes.
TEST_F(SettingsDialogsTest, TerminalServerOkAndCancel) {
  vlmRegistry registry(machine_.Registry());
  const auto choose = [&](int option, QPushButton* (frmTermService::*button)() const) {
    frmTermService dialog(registry, nullptr);
    WhenShown(dialog, [&] {
      if (option >= 0) Click(dialog.Option(option));
      Click((dialog.*button)());
    });
    dialog.ShowModal();
    EXPECT_FALSE(dialog.isVisible());
    return Read(kProductKey, "CID per User");
  };
  machine_.Text(hkey::LocalMachine, kProductKey, "CID per User", "2");
  EXPECT_EQ(choose(-1, &frmTermService::OkButton), "2");
  EXPECT_EQ(choose(1, &frmTermService::OkButton), "1");
  EXPECT_EQ(choose(2, &frmTermService::AbortButton), "1");
  EXPECT_EQ(choose(2, &frmTermService::OkButton), "0");
  EXPECT_EQ(choose(0, &frmTermService::OkButton), "");
  EXPECT_TRUE(ui_.Messages().empty());
}

// Centred on its owner, at the design's size.
TEST_F(SettingsDialogsTest, TerminalServerDialogSitsOnItsOwner) {
  QWidget owner;
  owner.setGeometry(100, 80, 600, 400);
  owner.show();
  vlmRegistry registry(machine_.Registry());
  frmTermService dialog(registry, &owner);
  QRect shown;
  WhenShown(dialog, [&] {
    shown = dialog.frameGeometry();
    Click(dialog.AbortButton());
  });
  dialog.ShowModal();
  EXPECT_EQ(dialog.size(), QSize(TwipsToPixels(4830), TwipsToPixels(2370)));
  EXPECT_EQ(shown.center(), owner.frameGeometry().center());
  EXPECT_EQ(dialog.windowTitle(), "Terminal-Service - Konfiguration");
}

// A refused write is told and the dialog stays; an order to end reaches the caller, and the
// shared registry gets its own handler back.
TEST_F(SettingsDialogsTest, TerminalServerFailures) {
  vlmRegistry registry(machine_.Registry());
  {
    frmTermService dialog(registry, nullptr);
    bool openAfterOk = false;
    WhenShown(dialog, [&] {
      Click(dialog.Option(1));
      machine_.Disk().Fail(Operation::ReplaceWith, EROFS);
      Click(dialog.OkButton());
      openAfterOk = dialog.isVisible();
      machine_.Disk().Heal();
      Click(dialog.AbortButton());
    });
    dialog.ShowModal();
    EXPECT_TRUE(openAfterOk);
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_TRUE(ui_.Messages()[0].starts_with(kNotSaved)) << ui_.Messages()[0];
    EXPECT_EQ(Read(kProductKey, "CID per User"), std::nullopt);
  }

  EndingRegistry ending(machine_.Root());
  vlmRegistry shared(ending);
  int raisedBefore = 0;
  shared.Events.PleaseTerminate = [&] { ++raisedBefore; };
  {
    frmTermService dialog(shared, nullptr);
    WhenShown(dialog, [&] {
      Click(dialog.Option(2));
      ending.armed = true;
      Click(dialog.OkButton());
    });
    EXPECT_THROW(dialog.ShowModal(), TerminateRequest);
    EXPECT_FALSE(dialog.isVisible());
  }
  shared.Events.PleaseTerminate();
  EXPECT_EQ(raisedBefore, 1);
}

}  // namespace
}  // namespace velmora
