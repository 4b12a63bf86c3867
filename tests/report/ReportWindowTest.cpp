/*
 * Tests frmReport, the window that turns findings into text lines, lists them, and saves, prints
 * or closes. The fixture builds it on a test machine with a scripted UI, so file dialogs, message
 * boxes and cursor changes are recorded rather than shown. ReportPrintTest instead derives from
 * TestCupsd and points the CUPS client at that private scheduler with cupsSetServer around each
 * use. Layout checks are written in twips and converted with TwipsToPixels.
 */
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <regex>

#include "TestCupsd.h"
#include "fixtures/TestMachine.h"
#include "platform/host/Twips.h"
#include "report/ReportLines.h"
#include "report/frmReport.h"
#include "support/ErrorLogSandbox.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

struct LineCase {
  const char* name;
  std::string text, value;
  bool status, comment, header;
  std::vector<std::string> lines;
};

std::vector<LineCase> LineCases() {
  // A header is trimmed and framed by empty lines. On each side it gets a bar of (80 − length in
  // characters) / 2 signs, rounded down: 10 characters give 35, 9 give 35, the 5-character Größe
  // gives 37, 76 give 2 and 77 give 1.
  const std::string title76(76, 'T'), title77(77, 'T');
  // Any other finding is one line. It starts with ok- when in order, >>- when not, or two spaces
  // and - for a comment whatever the status. Then comes the untrimmed text and, only when the
  // value is non-empty, " : " and the value.
  return {
      {"in order", "Ping", "12 ms", true, false, false, {"ok-Ping : 12 ms"}},
      {"not in order, no value", "Ping", "", false, false, false, {">>-Ping"}},
      {"a comment wins over the status", "Hinweis", "x", false, true, false, {"  -Hinweis : x"}},
      {"a text keeps its spaces", "  Zeile ", "", true, false, false, {"ok-  Zeile "}},
      {"10-character header",
       "0123456789",
       "v",
       false,
       true,
       true,
       {"", std::string(35, '=') + " 0123456789 " + std::string(35, '='), ""}},
      {"9-character header, trimmed",
       "  012345678 ",
       "",
       true,
       false,
       true,
       {"", std::string(35, '=') + " 012345678 " + std::string(35, '='), ""}},
      {"76 characters", title76, "", true, false, true, {"", "== " + title76 + " ==", ""}},
      {"77 characters", title77, "", true, false, true, {"", "= " + title77 + " =", ""}},
      // Lengths count characters, not bytes.
      {"umlauts",
       "Größe",
       "",
       true,
       false,
       true,
       {"", std::string(37, '=') + " Größe " + std::string(37, '='), ""}},
      {"76 characters with umlauts",
       "Ä" + title76.substr(1),
       "",
       true,
       false,
       true,
       {"", "== Ä" + title76.substr(1) + " ==", ""}},
  };
}

// report_ comes last because it is built from files_ and machine_'s paths, and members are
// constructed in declaration order.
class ReportWindowTest : public ::testing::Test {
 protected:
  testing::TestMachine machine_;
  vlmFileUtility files_{machine_.Paths(), "C:\\Programme\\VelmoraST", "C:\\Temp"};
  testing::ScriptedUi ui_;
  frmReport report_{files_, machine_.Paths()};
};

TEST_F(ReportWindowTest, EachFindingBecomesItsLines) {
  for (const auto& example : LineCases()) {
    SCOPED_TRACE(example.name);
    report_.Clear();
    report_.AddItem(example.text, example.value, example.status, example.comment, example.header);
    EXPECT_EQ(report_.Lines(), example.lines);
    // The window title is the newest finding's main line: the bar line for a header, otherwise the
    // only line.
    EXPECT_EQ(report_.windowTitle().toStdString(), example.lines[example.header ? 1 : 0]);
  }
}

// The list scrolls toward the newest line as far as it can: it stays in view.
TEST_F(ReportWindowTest, TheNewestLineStaysInView) {
  report_.show();
  const QListWidget* list = report_.List();
  report_.AddItem("Zeile 0", "", true, false, false);
  // indexAt at the viewport's top-left gives the top visible row: 0 before scrolling, above 0 once
  // 40 lines are in.
  EXPECT_EQ(list->indexAt(QPoint(2, 2)).row(), 0);
  for (int i = 1; i < 40; ++i) {
    report_.AddItem("Zeile " + std::to_string(i), "", true, false, false);
    ASSERT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(i)))) << i;
  }
  EXPECT_GT(list->indexAt(QPoint(2, 2)).row(), 0);
  EXPECT_EQ(report_.windowTitle(), "ok-Zeile 39");
}

// Every line, the last one too, followed by CR LF, in Windows-1252; the proposed name carries
// the moment; a cancelled dialog writes nothing.
TEST_F(ReportWindowTest, SavingWritesTheExactBytes) {
  // Prüfung has 7 characters, so each bar below has (80 − 7) / 2 = 36 signs.
  report_.AddItem("Prüfung", "", true, false, true);
  report_.AddItem("Größe", "5 €", false, false, false);
  const std::string target = machine_.Host("Berichte/bericht.log");
  ui_.AnswerFile(target);
  // With a file answer scripted, the click passes through the dialog and writes at once. The busy
  // cursor is set once and put back once.
  QTest::mouseClick(report_.SaveButton(), Qt::LeftButton);
  const std::string title = std::string(36, '=') +
                            " Pr\xFC"
                            "fung " +
                            std::string(36, '=');
  EXPECT_EQ(testing::ReadFile(target), "\r\n" + title +
                                           "\r\n\r\n>>-Gr\xF6\xDF"
                                           "e : 5 \x80\r\n");

  ASSERT_EQ(ui_.FileDialogs().size(), 1u);
  const Ui::FileDialog& dialog = ui_.FileDialogs()[0];
  EXPECT_TRUE(dialog.save);
  EXPECT_EQ(dialog.title, "Save Protocol");
  EXPECT_TRUE(std::regex_match(dialog.fileName, std::regex(R"(VLMProt \d{8} \d{6}\.log)")))
      << dialog.fileName;
  EXPECT_EQ(dialog.filters, (std::vector<std::pair<std::string, std::string>>{{"*.txt", "*.txt"}}));
  EXPECT_EQ(dialog.folder, *machine_.Paths().ToHost("C:\\Programme\\VelmoraST"));
  EXPECT_EQ(ui_.Cursors(), (std::vector<Ui::Cursor>{Ui::Cursor::Busy, Ui::Cursor::Default}));

  std::filesystem::remove(target);
  // No answer is scripted now, so the dialog cancels: it is still shown, but no file appears.
  QTest::mouseClick(report_.SaveButton(), Qt::LeftButton);
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(ui_.FileDialogs().size(), 2u);
}

// A save that fails says so, with the system's reason, and leaves what was there.
TEST_F(ReportWindowTest, AFailedSaveShowsWhy) {
  report_.AddItem("Ping", "12 ms", true, false, false);
  // A plain file stands where the target needs a folder, so the write fails with the system's
  // not-a-directory reason.
  machine_.File("bericht.log", "kein Ordner");
  ui_.AnswerFile(machine_.Host("bericht.log") + "/neu.log");
  QTest::mouseClick(report_.SaveButton(), Qt::LeftButton);
  EXPECT_EQ(ui_.Messages(),
            std::vector<std::string>{"VelmoraST|Das Protokoll konnte nicht "
                                     "gespeichert werden: Ein Teil des Pfades ist kein Ordner"});
  EXPECT_EQ(testing::ReadFile(machine_.Host("bericht.log")), "kein Ordner");

  // A disk that is full.
  machine_.Disk().Fail(testing::FailingFileSystem::Operation::ReplaceWith, ENOSPC);
  ui_.AnswerFile(machine_.Host("bericht.log"));
  QTest::mouseClick(report_.SaveButton(), Qt::LeftButton);
  ASSERT_EQ(ui_.Messages().size(), 2u);
  EXPECT_EQ(
      ui_.Messages()[1],
      "VelmoraST|Das Protokoll konnte nicht gespeichert werden: Auf dem Datenträger ist nicht "
      "genügend Speicherplatz");
  EXPECT_EQ(testing::ReadFile(machine_.Host("bericht.log")), "kein Ordner");
}

TEST_F(ReportWindowTest, DoubleClickShowsTheSelectedLine) {
  report_.show();
  report_.AddItem("Ping", "12 ms", true, false, false);
  QListWidget* list = report_.List();
  const QPoint first = list->visualItemRect(list->item(0)).center();
  list->clearSelection();
  list->setCurrentItem(nullptr);
  // With nothing current, a double-click near the bottom of the viewport, away from the single
  // row, shows nothing.
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                     QPoint(2, list->viewport()->height() - 2));
  EXPECT_TRUE(ui_.Messages().empty());
  // The click makes the row current, and the double-click then shows its line in a message box.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
  EXPECT_EQ(ui_.Messages(), std::vector<std::string>{"VelmoraST|ok-Ping : 12 ms"});
}

TEST_F(ReportWindowTest, TheEndPanelAndClosing) {
  report_.show();
  EXPECT_FALSE(report_.FinishedVisible());
  EXPECT_FALSE(report_.SendButton()->isEnabled());
  report_.SetFinishedVisible(true);
  EXPECT_TRUE(report_.FinishedVisible());
  // Clicking the panel hides it, and Clear hides it again. The window stays at (0, 0).
  QTest::mouseClick(report_.FinishedPanel(), Qt::LeftButton);
  EXPECT_FALSE(report_.FinishedVisible());
  report_.SetFinishedVisible(true);
  report_.Clear();
  EXPECT_FALSE(report_.FinishedVisible());
  EXPECT_EQ(report_.pos(), QPoint(0, 0));

  QTest::keyClick(&report_, Qt::Key_Escape);
  EXPECT_FALSE(report_.isVisible());
  report_.show();
  QTest::mouseClick(report_.CloseButton(), Qt::LeftButton);
  EXPECT_FALSE(report_.isVisible());
}

// In twips: the frame along the bottom, its buttons right-aligned, the list above it.
TEST_F(ReportWindowTest, ResizingFollowsTheWindow) {
  report_.show();
  // At 9000 by 7500 twips, the frame is 825 high with its top at 7500 − 825 + 60 = 6735; it starts
  // at −100 and is 9180 wide. In it, Close, Print and Save are 1215 wide with 60 between them and
  // 140 from the right, so they start at 7825, 6550 and 5275. Send stays at 2340. The list runs
  // from (90, 90) to the frame's top and is 6645 high.
  report_.resize(TwipsToPixels(9000), TwipsToPixels(7500));
  const QRect frame = report_.SendButton()->parentWidget()->geometry();
  EXPECT_EQ(frame, QRect(TwipsToPixels(-100), TwipsToPixels(7500 - 825 + 60), TwipsToPixels(9180),
                         TwipsToPixels(825)));
  EXPECT_EQ(report_.CloseButton()->x(), TwipsToPixels(9180 - 140 - 1215));
  EXPECT_EQ(report_.PrintButton()->x(), TwipsToPixels(9180 - 140 - 1215 - 60 - 1215));
  EXPECT_EQ(report_.SaveButton()->x(), TwipsToPixels(9180 - 140 - 3 * 1215 - 2 * 60));
  EXPECT_EQ(report_.SendButton()->x(), TwipsToPixels(2340));
  EXPECT_EQ(report_.List()->geometry(),
            QRect(TwipsToPixels(90), TwipsToPixels(90), TwipsToPixels(9000 - 90),
                  TwipsToPixels(7500 - 825 + 60 - 90)));
}

// Printing goes to the default printer of the scheduler the program talks to, without a dialog.
class ReportPrintTest : public TestCupsd {
 protected:
  // The jobs the scheduler finished, one line each.
  std::string CompletedJobs() const {
    // lpstat lists the completed jobs on the test scheduler and sends its errors to /dev/null. A
    // failed popen, a failed lpstat and no jobs therefore all give an empty string.
    std::string lines;
    FILE* list = popen(("lpstat -h " + socket_ + " -W completed -o 2>/dev/null").c_str(), "r");
    char buffer[512];
    while (list && fgets(buffer, sizeof buffer, list)) lines += buffer;
    if (list) pclose(list);
    return lines;
  }

  testing::ErrorLogSandbox sandbox_;
  testing::TestMachine machine_;
  vlmFileUtility files_{machine_.Paths(), "C:\\Programme\\VelmoraST", "C:\\Temp"};
  testing::ScriptedUi ui_;
};

// Without a default printer nothing is printed and the failure is logged.
TEST_F(ReportPrintTest, NoPrinterIsAPrinterError) {
  // The CUPS client talks to the test scheduler only between these calls; nullptr sets it back to
  // the default server.
  cupsSetServer(socket_.c_str());
  frmReport report(files_, machine_.Paths());
  report.AddItem("Zeile", "", true, false, false);
  // The scheduler has no printers, so nothing is queued and one Printer error entry is logged.
  report.Print();
  cupsSetServer(nullptr);
  EXPECT_EQ(CompletedJobs(), "");
  const auto entries = sandbox_.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_NE(entries[0].find("Printer error"), std::string::npos) << entries[0];
  EXPECT_EQ(ui_.Messages(), std::vector<std::string>{"VelmoraST|Auf diesem PC ist kein Drucker "
                                                     "eingerichtet: das Protokoll kann nicht "
                                                     "gedruckt werden."});
}

TEST_F(ReportPrintTest, EachLineGoesToTheDefaultPrinter) {
  ASSERT_TRUE(Admin("-p Buero -E -v file:///dev/null"));
  ASSERT_TRUE(Admin("-d Buero"));
  cupsSetServer(socket_.c_str());
  frmReport report(files_, machine_.Paths());
  for (int i = 0; i < 120; ++i)
    report.AddItem("Zeile " + std::to_string(i), "", true, false, false);
  QTest::mouseClick(report.PrintButton(), Qt::LeftButton);
  std::string jobs;
  // Polls up to 100 times, 50 ms apart, for about five seconds. The first job of printer Buero has
  // the id Buero-1.
  for (int i = 0; i < 100 && jobs.empty(); ++i) {
    jobs = CompletedJobs();
    if (jobs.empty()) QTest::qWait(50);
  }
  cupsSetServer(nullptr);
  EXPECT_NE(jobs.find("Buero-1"), std::string::npos) << jobs;
  EXPECT_EQ(ui_.Cursors(), (std::vector<Ui::Cursor>{Ui::Cursor::Busy, Ui::Cursor::Default}));
}

}  // namespace
}  // namespace velmora
