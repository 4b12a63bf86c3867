/*
 * Shows the findings of a test run as lines of a list in a fixed-pitch font and lets the user
 * send, save, print or close them. Each AddItem turns its values into lines through ReportLines
 * and appends one, with a blank line before and after a header, then scrolls to it and puts it in
 * the caption. The send button stays disabled until SetSubmission hands over somewhere to post to.
 * While SetRunning(true) holds, closing only hides the window and sets CloseRequested, so the
 * window stays alive for the run. An event filter opens a double-clicked line in a message box and
 * hides the end panel on any click on it.
 */
#include "report/frmReport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

#include "base/Guard.h"
#include "base/VbError.h"
#include "platform/host/Twips.h"
#include "platform/host/Ui.h"
#include "report/ReportLines.h"
#include "report/ReportSaving.h"
#include "report/ReportText.h"
#include "report/WindowPlace.h"

namespace velmora {
namespace {

// Error number raised out of the print step once the user has been shown why printing cannot
// start.
constexpr int32_t kPrinterError = 482;

// Each edge is converted on its own, so all the layout numbers below can stay in twips.
QRect Twips(int left, int top, int width, int height) {
  return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
               TwipsToPixels(height));
}

// Courier New where the host has it, else the font made to its measures.
QFont FixedPitch() {
  QFont font;
  font.setFamilies({"Courier New", "Liberation Mono"});
  font.setStyleHint(QFont::Monospace);
  return font;
}

// Every button sits 240 twips down in the command frame and measures 1215 by 375 twips; only its
// left edge differs.
QPushButton* NewButton(QWidget* parent, const char* caption, int left) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setGeometry(Twips(left, 240, 1215, 375));
  return button;
}

}  // namespace

// The buttons are built with fraCommands_ as parent, which works because the header declares
// fraCommands_ before them and members are initialised in declaration order.
frmReport::frmReport(const vlmFileUtility& files, const PathMap& paths, QWidget* owner)
    // A dialog-type window, so that the window manager learns its owner (X11 states an owner
    // for dialogs only); it keeps a normal window's buttons.
    : QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      files_(files),
      paths_(paths),
      lstReport_(new QListWidget(this)),
      fraCommands_(new QFrame(this)),
      btnSend_(NewButton(fraCommands_, "S&enden", 2340)),
      btnSave_(NewButton(fraCommands_, "&Speichern", 3660)),
      btnPrint_(NewButton(fraCommands_, "&Drucken", 4950)),
      btnOK_(NewButton(fraCommands_, "S&chliessen", 6240)),
      picFinished_(new QFrame(this)),
      label1_(new QLabel(picFinished_)),
      label2_(new QLabel(picFinished_)) {
  setWindowTitle("Test-Report");
  resize(TwipsToPixels(7425), TwipsToPixels(6165));
  lstReport_->setGeometry(Twips(90, 90, 7245, 5310));
  QFont list = FixedPitch();
  // The 8.25-point size is converted and set in pixels.
  list.setPixelSize(PointsToPixels(8.25));
  lstReport_->setFont(list);
  // Every line has the same font and height, so the list need not measure each item.
  lstReport_->setUniformItemSizes(true);
  fraCommands_->setGeometry(Twips(-120, 5430, 7905, 825));
  fraCommands_->setFrameShape(QFrame::StyledPanel);
  // Enabled only by SetSubmission with a submission.
  btnSend_->setEnabled(false);

  picFinished_->setGeometry(Twips(2160, 1740, 2925, 1815));
  picFinished_->setFrameShape(QFrame::Box);
  picFinished_->setAutoFillBackground(true);
  label1_->setGeometry(Twips(150, 180, 2595, 915));
  label1_->setWordWrap(true);
  label1_->setText(QString::fromUtf8(
      "Das Test-Protokoll wurde erstellt. Bitte klicken Sie auf \"Senden\", um das Protokoll auf "
      "dem Velmora Server für die Hotline zu hinterlegen."));
  label2_->setGeometry(Twips(150, 1380, 2595, 285));
  label2_->setText(QString::fromUtf8("Vielen Dank für Ihre Geduld"));
  // The end panel stays hidden until SetFinishedVisible(true).
  picFinished_->hide();
  // With the filter on the panel and both labels, a press anywhere on the panel hides it (see
  // eventFilter).
  for (QObject* panel : {static_cast<QObject*>(picFinished_), static_cast<QObject*>(label1_),
                         static_cast<QObject*>(label2_)}) {
    panel->installEventFilter(this);
  }

  QObject::connect(btnSend_, &QPushButton::clicked,
                   [this] { SubmitReport(false, "", true, "Screen-Shot"); });
  QObject::connect(btnSave_, &QPushButton::clicked, [this] { Save(); });
  QObject::connect(btnPrint_, &QPushButton::clicked, [this] { Print(); });
  QObject::connect(btnOK_, &QPushButton::clicked, [this] { CloseWindow(); });
  // Mouse events reach the list's viewport, not the list widget itself, so the filter must sit
  // there.
  lstReport_->viewport()->installEventFilter(this);
  // Lays out the controls once before the first resize event arrives.
  LayOut();
}

void frmReport::AddItem(const std::string& iText, const std::string& iValue, bool iStatus,
                        bool iComment, bool iHeader) {
  Guard guard("frmReport", "IReport_AddItem");
  const auto lines = ReportLines::Of(iText, iValue, iStatus, iComment, iHeader);
  guard.Do([&] {
    // A header gets an empty line before and after it, and its text is the second of the lines
    // ReportLines makes; other items use the first.
    if (iHeader) lstReport_->addItem(QString());
  });
  guard.Do([&] { AddLine(lines[iHeader ? 1 : 0]); });
  guard.Do([&] {
    if (iHeader) lstReport_->addItem(QString());
  });
}

// The newest line at the top of the list, the window showing it at once, and in its caption.
void frmReport::AddLine(const std::string& line) {
  lstReport_->addItem(QString::fromStdString(line));
  lstReport_->scrollToItem(lstReport_->item(lstReport_->count() - 1),
                           QAbstractItemView::PositionAtTop);
  // Paints at once instead of waiting for the event loop, which a running test may not return to
  // between lines.
  lstReport_->repaint();
  setWindowTitle(QString::fromStdString(line));
}

void frmReport::Clear() {
  lstReport_->clear();
  picFinished_->hide();
}

void frmReport::SetFinishedVisible(bool visible) {
  picFinished_->setVisible(visible);
  // Raised so that it shows above the list.
  if (visible) picFinished_->raise();
}

bool frmReport::FinishedVisible() const {
  // Uses isHidden rather than isVisible, so the answer does not change while the window itself is
  // hidden.
  return !picFinished_->isHidden();
}

void frmReport::SetSubmission(std::unique_ptr<ReportSubmission> submission) {
  submission_ = std::move(submission);
  // Passing null disables sending again.
  btnSend_->setEnabled(submission_ != nullptr);
}

void frmReport::SubmitReport(bool iSilent, const std::string& iIncludeFile, bool iIncludeProtocol,
                             const std::string& iAddFileDescription) {
  if (submission_) {
    submission_->SubmitReport(Lines(), iSilent, iIncludeFile, iIncludeProtocol,
                              iAddFileDescription);
  }
}

std::vector<std::string> frmReport::Lines() const {
  std::vector<std::string> lines;
  for (int i = 0; i < lstReport_->count(); ++i) {
    // Every item in list order, including the blank lines around headers.
    lines.push_back(lstReport_->item(i)->text().toStdString());
  }
  return lines;
}

std::string frmReport::ProposedFileName() {
  return ReportText::ProposedFileName();
}

void frmReport::Save() {
  Guard guard("frmReport", "btnSave_Click");
  const Ui::BusyCursor busy;
  // ReportSaving asks for a file, starting from the default path of files_, and writes the lines
  // joined into one text.
  guard.Do(
      [&] { ReportSaving(paths_, files_.DefaultPath()).AskAndSave(ReportText::Joined(Lines())); });
}

void frmReport::Print() {
  Guard guard("frmReport", "btnPrint_Click");
  const Ui::BusyCursor busy;
  guard.Do([&] {
    // The error service only logs: the user is told here why nothing comes out.
    QPrinter printer(QPrinter::HighResolution);
    const std::string name = printer.printerName().toStdString();
    QPainter painter;
    // Fails when the printer is invalid, has no name, or will not start a page; an empty name
    // picks the message saying no printer is set up.
    if (!printer.isValid() || name.empty() || !painter.begin(&printer)) {
      Ui::Get().MessageBox(
          name.empty()
              ? "Auf diesem PC ist kein Drucker eingerichtet: das Protokoll kann nicht gedruckt "
                "werden."
              : "Der Drucker " + name + " nimmt den Druckauftrag nicht an.",
          "", Ui::Buttons::Ok, Ui::Icon::Exclamation);
      throw VbError(kPrinterError, "Printer error", "VelmoraST");
    }
    QFont printed = FixedPitch();
    printed.setPointSize(10);
    painter.setFont(printed);
    const int step = painter.fontMetrics().lineSpacing();
    const int bottom = painter.viewport().height();
    // y is the baseline, so the first line starts one line spacing down the page.
    int y = step;
    for (const std::string& line : Lines()) {
      // A new page starts once the baseline passes the viewport's height: with a step of 50 and a
      // bottom of 1000, lines go at 50 through 1000, so 20 lines fit, and the 21st (1050) opens
      // page two.
      if (y > bottom) {
        printer.newPage();
        y = step;
      }
      painter.drawText(0, y, QString::fromStdString(line));
      y += step;
    }
    painter.end();
  });
}

void frmReport::ShowSelectedLine() {
  const QListWidgetItem* selected = lstReport_->currentItem();
  if (!selected || !selected->isSelected()) return;
  Ui::Get().MessageBox(selected->text().toStdString());
}

void frmReport::CloseWindow() {
  // Hidden first, then closed; during a run closeEvent refuses the close and the window stays
  // hidden.
  hide();
  close();
}

void frmReport::closeEvent(QCloseEvent* event) {
  if (!running_) {
    QWidget::closeEvent(event);
    return;
  }
  // The close is refused so the widget outlives the request; the run reads CloseRequested and
  // releases the window itself.
  closeRequested_ = true;
  hide();
  event->ignore();
}

void frmReport::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    CloseWindow();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool frmReport::eventFilter(QObject* watched, QEvent* event) {
  // Returning false lets the list still handle the click and select the line.
  if (watched == lstReport_->viewport()) {
    if (event->type() == QEvent::MouseButtonDblClick) ShowSelectedLine();
    return false;
  }
  // Any press on the panel or its labels hides the panel and is consumed there.
  if (event->type() == QEvent::MouseButtonPress) {
    picFinished_->hide();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void frmReport::showEvent(QShowEvent* event) {
  // Placed at the top left and tied to its owner each time it is shown.
  WindowPlace::TopLeft(*this);
  WindowPlace::Owned(*this);
  QWidget::showEvent(event);
}

void frmReport::resizeEvent(QResizeEvent*) {
  LayOut();
}

// In twips: the button frame along the bottom, its buttons to its right edge, the list above.
void frmReport::LayOut() {
  Guard guard("frmReport", "Form_Resize");
  guard.Do([&] {
    const int w = PixelsToTwips(width());
    const int h = PixelsToTwips(height());
    const int frameHeight = PixelsToTwips(fraCommands_->height());
    // The frame's top is h minus its height plus 60, so its bottom hangs 60 twips below the
    // window; with left -100 and width w + 180 it also overhangs both sides.
    const int frameTop = h - frameHeight + 60;
    fraCommands_->setGeometry(Twips(-100, frameTop, w + 180, frameHeight));
    const int frameWidth = w + 180;
    // Buttons line up from the frame's right edge: with w 7425 the frame is 7605 wide, OK sits at
    // 7605 - 140 - 1215 = 6250, Print at 4975 and Save at 3700; Send keeps its left of 2340.
    const int okLeft = frameWidth - 140 - PixelsToTwips(btnOK_->width());
    const int printLeft = okLeft - 60 - PixelsToTwips(btnPrint_->width());
    const int saveLeft = printLeft - 60 - PixelsToTwips(btnSave_->width());
    btnOK_->move(TwipsToPixels(okLeft), btnOK_->y());
    btnPrint_->move(TwipsToPixels(printLeft), btnPrint_->y());
    btnSave_->move(TwipsToPixels(saveLeft), btnSave_->y());
    // The list fills everything above the frame.
    lstReport_->setGeometry(Twips(90, 90, w - 90, frameTop - 90));
  });
}

}  // namespace velmora
