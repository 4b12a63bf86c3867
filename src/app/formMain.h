#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/DiagnosticRun.h"
#include "app/ctlMultiButton.h"
#include "maintenance/DownloadCaption.h"
#include "maintenance/ScreenShot.h"
#include "net/vlmHTTP.h"
#include "platform/registry/Registry.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace velmora {

// The main window: which products are installed decides the buttons; a clicked button's key
// runs one routine.
class formMain : public QWidget {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  explicit formMain(const DiagnosticRun::Services& services, QWidget* parent = nullptr);

  // The load handler: presence checks, the button list, the quick-info label.
  void Load();
  // The button list's click: the key, lower-cased, selects the routine.
  void Dispatch(std::string key);
  void ExecuteTest(bool iSilent, bool icompact);
  void CheckSVData();
  void SVDataChange();
  void CorrectProxy();
  void DeleteProxyKR();
  void DeleteProxySV();
  void DeleteProxyFV();
  void EnableSVAccess();
  void PrinterSettings();
  void PrintlistPrinterSettingsReset();
  void TAVSetupFinishedReset();
  void ResetSavedLogin();
  void TerminalServerConfig();
  void SendInstallerData();
  void RemoveSetupSV();
  void RemoteAccess();
  // At start-up, before the window shows: the screen as it is.
  void PreallocateScreenShot();
  void SendScreen(bool newCapture);

  ctlMultiButton* Buttons() const { return ctlMultiButton1_; }
  QLabel* QuickInfo() const { return lblQuickInfo_; }
  QPushButton* EndButton() const { return cmdEnd_; }
  // What a damaged registry is told as: a line for each damaged hive, each line ending with
  // `lineEnd`.
  static std::string DamageText(const std::vector<Registry::Damage>& damaged,
                                const std::string& lineEnd);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The query-unload handler: the kept general-component objects go. During a run the window
  // stays: it closes, and the program ends, once the run has stopped after its current step.
  void closeEvent(QCloseEvent* event) override;

 private:
  void AddButtons();
  void FillQuickInfo();
  void WarnOfDamagedRegistry();

  const DiagnosticRun::Services& services_;
  // The window's own HTTP client, whose downloads the caption shows.
  DownloadCaption progress_;
  std::unique_ptr<vlmHTTP> http_;
  std::unique_ptr<ScreenShot> screenShot_;
  QGroupBox* fraControls_;
  ctlMultiButton* ctlMultiButton1_;
  QLabel* lblQuickInfo_;
  QPushButton* cmdEnd_;
  int runs_ = 0;  // the diagnostic runs in progress, nested ones counted
  bool endRequested_ = false;
};

}  // namespace velmora
