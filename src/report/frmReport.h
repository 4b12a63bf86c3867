#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/vlmFileUtility.h"
#include "report/IReport.h"
#include "report/ReportSubmission.h"

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

namespace velmora {

// The report window: every finding as one line of a list in a fixed-pitch font; the report can
// be sent, saved, printed and closed.
class frmReport : public QWidget, public IReport {
 public:
  // `files` writes saved reports; `paths` maps the dialog's folders.
  frmReport(const vlmFileUtility& files, const PathMap& paths, QWidget* owner = nullptr);

  void AddItem(const std::string& iText, const std::string& iValue, bool iStatus, bool iComment,
               bool iHeader) override;
  // Empties the list and hides the end panel.
  void Clear();
  void SetFinishedVisible(bool visible);
  bool FinishedVisible() const;
  // While a run fills the window, closing it only hides it and asks the run to stop after its
  // current step: the run, not the user, releases the window then.
  void SetRunning(bool running) { running_ = running; }
  bool CloseRequested() const { return closeRequested_; }
  // Where the report is posted; the send button is disabled until there is one.
  void SetSubmission(std::unique_ptr<ReportSubmission> submission);
  // Posts the report, a file or both (ReportSubmission); nothing without a submission.
  void SubmitReport(bool iSilent, const std::string& iIncludeFile, bool iIncludeProtocol,
                    const std::string& iAddFileDescription);
  // Where the report goes; nothing before SetSubmission.
  const ReportSubmission* Submission() const { return submission_.get(); }

  std::vector<std::string> Lines() const;
  // "VLMProt YYYYMMDD HHNNSS.log" for the current moment.
  static std::string ProposedFileName();

  void Save();
  void Print();

  QListWidget* List() const { return lstReport_; }
  QPushButton* SendButton() const { return btnSend_; }
  QPushButton* SaveButton() const { return btnSave_; }
  QPushButton* PrintButton() const { return btnPrint_; }
  QPushButton* CloseButton() const { return btnOK_; }
  QFrame* FinishedPanel() const { return picFinished_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddLine(const std::string& line);
  void ShowSelectedLine();
  void CloseWindow();
  void LayOut();

  const vlmFileUtility& files_;
  const PathMap& paths_;
  std::unique_ptr<ReportSubmission> submission_;
  QListWidget* lstReport_;
  QFrame* fraCommands_;
  QPushButton* btnSend_;
  QPushButton* btnSave_;
  QPushButton* btnPrint_;
  QPushButton* btnOK_;
  QFrame* picFinished_;
  QLabel* label1_;
  QLabel* label2_;
  bool running_ = false;
  bool closeRequested_ = false;
};

}  // namespace velmora
