#include "app/DiagnosticRun.h"

#include <QLabel>
#include <QScrollBar>

#include "app/formMain.h"

#include <gtest/gtest.h>

#include <fstream>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "LocalServer.h"
#include "base/TextCompare.h"
#include "fixtures/ProductFixture.h"
#include "fixtures/TestMachine.h"
#include "platform/maker/GenIdentity.h"
#include "products/ProductTopics.h"
#include "report/ReportText.h"
#include "report/frmReport.h"
#include "support/ErrorLogSandbox.h"
#include "support/FixedFacts.h"
#include "support/ProbeRig.h"
#include "support/ScriptedUi.h"
#include "support/ServicesRig.h"

namespace velmora {
namespace {

// A run on a test machine whose sites and maker's server answer on loopback.
class DiagnosticRunTest : public ::testing::Test {
 protected:
  DiagnosticRunTest() {
    const auto setting = [this](const std::string& name, const std::string& value) {
      machine_.Text(hkey::LocalMachine, "Software\\Velmora\\VelmoraST", name, value);
    };
    setting("ServiceServer", server_.Url(""));
    for (const char* site : {"SiteA", "SiteB", "SiteC", "SiteD", "SiteE"}) {
      setting(site, server_.Url("/"));
    }
    setting("CheckConnectionSpeedTimeMS", "100");
    setting("CheckConnectionSpeedCount", "2");
    services_.probes = &rig_.Services();
    ProductTopics::Fill(topics_, rig_.Services());
  }

  static frmReport* ShownReport() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* report = dynamic_cast<frmReport*>(window); report && report->isVisible()) {
        return report;
      }
    }
    return nullptr;
  }

  testing::ErrorLogSandbox sandbox_;
  testing::TestMachine machine_;
  testing::ServicesRig host_{machine_};
  AppObjects& app_ = host_.App();
  testing::TempFolder folder_;
  testing::LocalServer server_{testing::LocalServer::OptionsIn(folder_.Path())};
  FixedFacts& facts_ = host_.fixedFacts;
  InformationTopics topics_;
  DiagnosticRun::Services RunServices() {
    host_.topics = &topics_;
    return {host_.Tests(), host_.Information(), host_.Submission()};
  }
  DiagnosticRun::Services services_ = RunServices();
  testing::ProbeRig rig_{machine_, facts_, services_.information};
  testing::ScriptedUi ui_;
};

// Without products: head, system, rights, online tests, routes, data access objects, adapters,
// internet status, browser, shares, users, printers, system files, installed software — in this
// order.
TEST_F(DiagnosticRunTest, TheSectionsOfARunWithoutProducts) {
  ReportText report;
  DiagnosticRun(services_).Steps(report, true);
  std::vector<std::string> headers;
  for (size_t i = 1; i + 1 < report.Lines().size(); ++i) {
    const std::string& line = report.Lines()[i];
    if (line.rfind("==", 0) == 0 && report.Lines()[i - 1].empty()) headers.push_back(line);
  }
  std::vector<std::string> titles;
  for (const auto& header : headers) {
    titles.push_back(header.substr(header.find(' ') + 1, header.rfind(' ') - header.find(' ') - 1));
  }
  EXPECT_EQ(titles,
            (std::vector<std::string>{
                "Test Report", "SYSTEM-INFORMATION", "Additional Online TESTS", "ADO-GENERIC-TEST",
                "Network Adapter Information", "INTERNET Status", "INTERNET EXPLORER CONFIGURATION",
                "LOCAL SHARES", "WORKGROUP Account INFORMATION", "PRINTER Information",
                "System-File-Information", "Installed components"}));
  EXPECT_GT(ui_.Pumps(), 10);
}

// A damaged registry hides the products: the report's first section names the hive and the
// line where reading stopped, and the main window warns at start.
TEST_F(DiagnosticRunTest, ADamagedRegistryIsToldFirst) {
  const std::string hive = machine_.Root() + "/system.reg";
  std::ofstream(hive, std::ios::binary | std::ios::trunc) << "garbage\n";
  ReportText report;
  DiagnosticRun(services_).Steps(report, true);
  ASSERT_GE(report.Lines().size(), 6u);
  EXPECT_EQ(report.Lines()[5], ">>-Registry damaged      : " + hive +
                                   " is no registry file: reading stopped at line 1");
  formMain window(services_);
  window.Load();
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_TRUE(
      ui_.Messages()[0].starts_with("VelmoraST|Die Registrierung dieses PCs ist "
                                    "besch\u00E4digt:\r\n" +
                                    hive + " ist ab Zeile 1 nicht lesbar.\r\n"))
      << ui_.Messages()[0];
  EXPECT_EQ(testing::ReadFile(hive), "garbage\n");
}

// Interactive: the window shows the report, and "Senden" posts it and shows the answer.
TEST_F(DiagnosticRunTest, TheReportWindowFillsAndSends) {
  DiagnosticRun(services_).ExecuteTest(false, true);
  frmReport* report = ShownReport();
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(report->FinishedVisible());
  EXPECT_GT(report->Lines().size(), 30u);
  QTest::mouseClick(report->SendButton(), Qt::LeftButton);
  EXPECT_EQ(ui_.Messages(), std::vector<std::string>{
                                "VelmoraST|Ihr Protokoll wurde unter der Nummer 1 gespeichert."});
  EXPECT_EQ(ui_.Cursors().front(), Ui::Cursor::Busy);
  report->close();
}

// Closing the window during a run, by its button, by Esc or as the window manager closes it:
// the window hides, the run stops after the step it is in, and the window goes with the run.
TEST_F(DiagnosticRunTest, ClosingTheWindowEndsTheRun) {
  const std::function<void(frmReport&)> closes[] = {
      [](frmReport& report) { QTest::mouseClick(report.CloseButton(), Qt::LeftButton); },
      [](frmReport& report) { QTest::keyClick(&report, Qt::Key_Escape); },
      [](frmReport& report) { report.close(); },
  };
  for (const auto& close : closes) {
    int closedAt = 0;
    ui_.OnPump([&](int pump) {
      if (frmReport* report = ShownReport(); report && closedAt == 0) {
        close(*report);
        EXPECT_FALSE(report->isVisible());
        closedAt = pump;
      }
    });
    const int before = ui_.Pumps();
    DiagnosticRun(services_).ExecuteTest(false, true);
    EXPECT_EQ(ui_.Pumps(), closedAt) << "no step after the one that was running";
    EXPECT_EQ(closedAt, before + 1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* window : QApplication::topLevelWidgets()) {
      EXPECT_EQ(dynamic_cast<frmReport*>(window), nullptr) << "the window is released";
    }
  }
  ui_.OnPump({});
  // A new run after that runs to its end and leaves its window open.
  DiagnosticRun(services_).ExecuteTest(false, true);
  frmReport* report = ShownReport();
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(report->FinishedVisible());
  report->close();
}

// ---- the main window ----

std::vector<std::string> Keys(const formMain& window) {
  std::vector<std::string> keys;
  for (int i = 0; i < window.Buttons()->RowCount(); ++i)
    keys.push_back(window.Buttons()->Row(i)->Tag());
  return keys;
}

TEST_F(DiagnosticRunTest, TheButtonsFollowTheProducts) {
  formMain window(services_);
  window.Load();
  EXPECT_EQ(Keys(window), (std::vector<std::string>{"test", "testkompakt", "sendscreen",
                                                    "remoteaccess", "proxylocal", "removesvsetup",
                                                    "sendinstallerdata", "terminalserver"}));
  // No product at all: the line says so.
  EXPECT_EQ(window.QuickInfo()->text(), "Auf diesem PC wurde kein\nVelmora-Produkt gefunden.");
  EXPECT_EQ(window.windowTitle(), "Velmora Service Tool");

  // Only the print product: its printer reset joins.
  machine_.Text(hkey::CurrentUser, "SOFTWARE\\Velmora\\Layoria", "ServerSideFileSystem", "1");
  formMain print(services_);
  print.Load();
  EXPECT_EQ(Keys(print).size(), 9u);
  EXPECT_EQ(Keys(print)[6], "printersettingsreset");
  EXPECT_EQ(print.QuickInfo()->text(), "");

  // The product-management product without a customer number: the line is there, empty.
  machine_.Text(hkey::LocalMachine, "SOFTWARE\\Velmora\\Sortiva", "QDX-PATH", "C:\\Daten");
  formMain sortiva(services_);
  sortiva.Load();
  const std::string id = GenIdentity(facts_, machine_.Root()).GetComputerID();
  EXPECT_EQ(sortiva.QuickInfo()->text().toStdString(),
            "Kundennummer : \nSV ComputerID: " + id + "\n");
  EXPECT_EQ(Keys(sortiva)[8], "proxyuserSV");
  EXPECT_EQ(Keys(sortiva).size(), 15u);
}

// Both identified products: their computer IDs below the customer number, and their
// general-component objects kept until the window goes.
TEST_F(DiagnosticRunTest, TheQuickInfoAndTheKeptObjects) {
  testing::ProductFixture(machine_).Sortiva().Karomat();
  const std::string id = GenIdentity(facts_, machine_.Root()).GetComputerID();
  auto* window = new formMain(services_);
  window->Load();
  EXPECT_EQ(window->QuickInfo()->text().toStdString(),
            "Kundennummer : 4711\nSV ComputerID: " + id + "\nKR ComputerID: " + id + "\n");
  EXPECT_TRUE(app_.SortivaObjects.crypt && app_.SortivaObjects.structure);
  EXPECT_TRUE(app_.KaromatObjects.crypt && app_.KaromatObjects.registry);
  window->close();
  delete window;
  EXPECT_FALSE(app_.SortivaObjects.crypt || app_.KaromatObjects.structure);
}

// The installed products are visited after the rights test, product-management first and
// data-server last, each with its information and its files.
TEST_F(DiagnosticRunTest, TheProductSectionsOfARun) {
  testing::ProductFixture(machine_).Sortiva().TAV().Layoria().Karomat().Fluvero();
  DiagnosticRun::CheckProducts(services_);
  ReportText report;
  DiagnosticRun(services_).Steps(report, true);
  std::vector<std::string> titles;
  for (size_t i = 1; i + 1 < report.Lines().size(); ++i) {
    const std::string& line = report.Lines()[i];
    if (line.rfind("==", 0) != 0 || !report.Lines()[i - 1].empty()) continue;
    const std::string title = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
    if (title == "Additional Online TESTS") break;
    titles.push_back(title);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Test Report",
                                              "SYSTEM-INFORMATION",
                                              "Sortiva-INFORMATION",
                                              "Sortiva PathAccessSpeed",
                                              "SV Files",
                                              "SV DATA Status",
                                              "Sortiva Additional TESTS",
                                              "TAV-INFORMATION",
                                              "TAV Files",
                                              "Layoria-INFORMATION",
                                              "Layoria PathAccessSpeed",
                                              "Layoria Files",
                                              "Karomat-INFORMATION",
                                              "Karomat Master INFORMATION",
                                              "Karomat DB Path Rights",
                                              "Karomat DB-File-Access-Time (1)",
                                              "Karomat DBs available",
                                              "Karomat DBs functional",
                                              "Karomat DBs Write (fast)",
                                              "Karomat DBs Write (refresh)",
                                              "Karomat Private.MDB LINK",
                                              "Karomat DB-Statistic",
                                              "Karomat DB-Dump",
                                              "Karomat DB-Path-UNC",
                                              "Karomat DB-File-Access-Time (2)",
                                              "KR Files",
                                              "Fluvero-INFORMATION",
                                              "FV Files"}));
}

// "Beenden" during a run: the main window stays until the run has stopped after its current
// step, then closes and releases the kept objects; the run's window goes with the run.
TEST_F(DiagnosticRunTest, EndingDuringARun) {
  testing::ProductFixture(machine_).Sortiva();
  formMain window(services_);
  window.Load();
  window.show();
  int endedAt = 0;
  ui_.OnPump([&](int pump) {
    if (endedAt != 0) return;
    endedAt = pump;
    QTest::mouseClick(window.EndButton(), Qt::LeftButton);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(app_.SortivaObjects.crypt) << "still in use by the run";
  });
  window.Dispatch("test");
  EXPECT_EQ(ui_.Pumps(), endedAt);
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(app_.SortivaObjects.crypt);
  EXPECT_EQ(ShownReport(), nullptr);
}

TEST_F(DiagnosticRunTest, TheDispatcher) {
  formMain window(services_);
  window.Load();
  window.show();
  QTest::mouseClick(window.Buttons()->Row(2)->Button(), Qt::LeftButton);  // sendscreen
  window.Dispatch("SendScreen");
  window.Dispatch("unbekannt");
  // The two settings dialogs open modally, owned by the main window.
  for (const char* key : {"TERMINALSERVER", "PrintSettings"}) {
    std::string opened;
    QTimer::singleShot(0, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog) return;
      opened = dialog->objectName().toStdString();
      EXPECT_EQ(dialog->parentWidget(), &window);
      dialog->close();
    });
    window.Dispatch(key);
    EXPECT_EQ(opened, FoldCase(key) == "terminalserver" ? "frmTermService" : "frmPrintParameters");
  }
  window.Dispatch("ProxyLocal");  // asked, and cancelled
  window.Dispatch("proxyuserFV");
  window.Dispatch("EnableSVRights");  // both questions closed: No
  EXPECT_EQ(ui_.Messages(),
            (std::vector<std::string>{
                "VelmoraST|Ein Bildschirmfoto ist auf diesem System nicht möglich.",
                "VelmoraST|Ein Bildschirmfoto ist auf diesem System nicht möglich.",
                "VelmoraST|Are you sure you want to bypass the proxy for localhost?",
                "VelmoraST|Are you sure you want to delete your Fluvero proxy password?",
                "VelmoraST|Möchten Sie jetzt die Sicherheitseinstellungen des "
                "Sortiva-REGISTRY-Keys anpassen?",
                "VelmoraST|Möchten Sie jetzt die Sicherheitseinstellungen des Sortiva "
                "SVData-VERZEICHNIS anpassen?"}));
  QTest::mouseClick(window.Buttons()->Row(1)->Button(), Qt::LeftButton);  // testkompakt
  frmReport* report = ShownReport();
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(report->FinishedVisible());
  report->close();
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace velmora
