/*
 * Builds the main window and routes its commands. The constructor creates the window's HTTP client
 * and connects its downloads to the progress_ caption and its proxy log-in to a prompt. It also
 * creates the ScreenShot helper and places the frame, command list, quick-info label and end
 * button in twips. Load then fills the window. Each command key goes through Dispatch to one
 * routine, most of which build a short-lived maintenance object over services_. ExecuteTest and
 * closeEvent share runs_ and endRequested_, so a close during a test is held until the run ends.
 */
#include "app/formMain.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "base/Guard.h"
#include "base/TextCompare.h"
#include "maintenance/InstallerData.h"
#include "maintenance/ProxyMaintenance.h"
#include "maintenance/RemoteAccess.h"
#include "maintenance/RightsMaintenance.h"
#include "maintenance/SVDataCheck.h"
#include "maintenance/SettingsResets.h"
#include "maintenance/SetupCleanup.h"
#include "maintenance/frmPrintParameters.h"
#include "maintenance/frmTermService.h"
#include "platform/app/AppObjects.h"
#include "platform/host/Twips.h"
#include "platform/host/Ui.h"
#include "products/clsVLMKaromat.h"
#include "products/clsVLMSortiva.h"
#include "report/WindowPlace.h"
#include "report/clsTests.h"

namespace velmora {
namespace {

// The customer-number caption is as wide as the computer-ID captions, so the values line up.
constexpr const char* kCustomerNumber = "Kundennummer : ";
constexpr const char* kNoProduct = "Auf diesem PC wurde kein\nVelmora-Produkt gefunden.";

}  // namespace

// services_ is a reference, so the Services passed in must outlive the window. progress_ is
// declared before http_, so it is built before the download handler below can reach it.
formMain::formMain(const DiagnosticRun::Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      services_(services),
      progress_(services.tests.app.DecimalSeparator()),
      http_(std::make_unique<vlmHTTP>("", services.tests.proxy)),
      screenShot_(std::make_unique<ScreenShot>(
          ScreenShot::Services{.submission = services.submission, .desktop = services.desktop})),
      fraControls_(new QGroupBox("Options", this)),
      ctlMultiButton1_(new ctlMultiButton(fraControls_)),
      lblQuickInfo_(new QLabel("Label1", this)),
      cmdEnd_(new QPushButton("&Beenden", this)) {
  setWindowTitle("Velmora Service Tool");
  http_->SetDownloadEvents(true);
  // Each downloaded chunk and its doNotAdd flag go to progress_ unchanged.
  http_->Events.PackageArrived = [this](std::string_view chunk, bool& doNotAdd) {
    progress_.PackageArrived(chunk, doNotAdd);
  };
  // The prompt's result is not used: cancelDisplay is set to true whether the user confirmed or
  // cancelled.
  http_->Events.ProxyLogIn = [](std::string& user, std::string& password, bool& cancelDisplay) {
    Ui::Get().PromptCredentials("Proxy-Authentifikation", user, password);
    cancelDisplay = true;
  };
  // A fixed 5955 by 6105 twips; the window cannot be resized.
  setFixedSize(TwipsToPixels(5955), TwipsToPixels(6105));
  fraControls_->setGeometry(TwipsRect<QRect>(120, 240, 5655, 4935));
  QFont bold = font();
  bold.setBold(true);
  fraControls_->setFont(bold);
  // The frame's bold font is for its caption only.
  ctlMultiButton1_->setFont(font());
  ctlMultiButton1_->setGeometry(TwipsRect<QRect>(150, 300, 5355, 4485));
  lblQuickInfo_->setGeometry(TwipsRect<QRect>(150, 5250, 4005, 765));
  // A monospace font, with Liberation Mono as the fallback for Courier New, keeps the quick-info
  // values in columns under their equal-width captions.
  QFont courier;
  courier.setFamilies({"Courier New", "Liberation Mono"});
  courier.setStyleHint(QFont::Monospace);
  courier.setPixelSize(PointsToPixels(9.75));
  lblQuickInfo_->setFont(courier);
  lblQuickInfo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  cmdEnd_->setGeometry(TwipsRect<QRect>(4290, 5520, 1485, 405));
  // Dispatch takes the key by value, so the list's key is copied before it is lower-cased.
  ctlMultiButton1_->Events.Click = [this](std::string& key) { Dispatch(key); };
  // The end button, Escape and the title-bar close all go through closeEvent, so each is held
  // during a run.
  QObject::connect(cmdEnd_, &QPushButton::clicked, [this] { close(); });
}

void formMain::showEvent(QShowEvent* event) {
  // The window is placed top-left on every show, not only the first.
  WindowPlace::TopLeft(*this);
  QWidget::showEvent(event);
}

void formMain::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Each step runs in its own guard.Do, in this order. CheckProducts comes before AddButtons and
// FillQuickInfo, which read the app's product-present flags. The registry warning comes last,
// after the window's contents are set.
void formMain::Load() {
  Guard guard("formMain", "Form_Load", this);
  guard.Do([&] { move(0, 0); });
  guard.Do([&] { DiagnosticRun::CheckProducts(services_); });
  guard.Do([&] { AddButtons(); });
  guard.Do([&] { DiagnosticRun::KeepGenObjects(services_); });
  guard.Do([&] { FillQuickInfo(); });
  guard.Do([&] { WarnOfDamagedRegistry(); });
}

// Without its registry the machine looks as if no product were installed: the user is told
// before anything is tested or repaired.
void formMain::WarnOfDamagedRegistry() {
  const auto damaged = services_.information.app.MachineRegistry().Damaged();
  if (damaged.empty()) return;
  Ui::Get().MessageBox(DamageText(damaged, "\r\n") +
                           "Die Produkte erscheinen deshalb als nicht installiert, und keine "
                           "Einstellung kann geändert werden. Senden Sie den Bericht an die "
                           "Hotline.",
                       "", Ui::Buttons::Ok, Ui::Icon::Exclamation);
}

std::string formMain::DamageText(const std::vector<Registry::Damage>& damaged,
                                 const std::string& lineEnd) {
  std::string text = "Die Registrierung dieses PCs ist beschädigt:" + lineEnd;
  for (const auto& damage : damaged) {
    text += damage.file +
            (damage.line == 0 ? " ist nicht lesbar"
                              : " ist ab Zeile " + std::to_string(damage.line) + " nicht lesbar") +
            "." + lineEnd;
  }
  return text;
}

void formMain::AddButtons() {
  const AppObjects& app = services_.information.app;
  struct Row {
    const char* key;
    const char* caption;
    const char* label;
    bool shown;
  };
  // The order here is the order of the rows in the list. The keys' mixed case does not matter,
  // because Dispatch lower-cases before comparing.
  const Row rows[] = {
      {"test", "&Test", "allgemeinen Test durchführen\\nDieser Test kann eine Weile dauern.", true},
      {"testkompakt", "Test (k&ompakt)",
       "kompakteren Test durchführen (bei Problemen\\nmit dem normalen Test). Kann eine Weile "
       "dauern.",
       true},
      {"sendscreen", "&Screenshot", "senden eines Screenshot an die\\nVelmora Hotline", true},
      {"remoteaccess", "&Fernwartung",
       "startet das Ferwartungs-Modul\\nfür Hilfe durch die Velmora Hotline", true},
      {"proxylocal", "Pro&xy", "Proxy-Einstellungen für lokalen Zugriff\\nfür Fluvero-Zugriff",
       true},
      {"svdatadir", "SV&Data", "SVData-Verzeichnis ändern", app.SortivaPresent},
      {"svdatadircheck", "Check SVD&ata",
       "SVData-Verzeichnis prüfen\\nHinterlegt den aktuellen Pfad bei Velmora", app.SortivaPresent},
      {"removesvsetup", "Remo&ve SV-Setup",
       "entfernt Sortiva Setup-Informationen\\nbei Installations-Problemen", true},
      {"proxyuserKR", "Proxy User K&R", "Karomat Proxy Parameter löschen", app.KaromatPresent},
      {"proxyuserSV", "Proxy User &SV", "Sortiva Proxy Parameter löschen", app.SortivaPresent},
      {"proxyuserFV", "Proxy &User FV", "Fluvero Proxy Parameter löschen", app.FluveroPresent},
      {"enablesvrights", "SV &Rechte",
       "Sortiva NT-Zugriffsrechte\\nErmöglicht Schreibzugriff auf Daten", app.SortivaPresent},
      {"printsettings", "Druc&k-Settings", "Druck-Einstellungen zur Problembehebung",
       app.SortivaPresent},
      {"printersettingsreset", "Drucker-Cac&he", "Drucker-Einstellungen zurücksetzen",
       app.SortivaPresent || app.TAVPresent || app.LayoriaPresent},
      {"tavsetupfinished", "TAV SetupFinished", "TAV \"SetupFinished\"-Eintrag zurücksetzen",
       app.TAVPresent},
      {"resetsavedlogin", "&Login-Reset",
       "Problembehebung bei der Meldung\\n>Bitte geben Sie Ihre Daten ein:...<",
       app.SortivaPresent},
      {"sendinstallerdata", "&Installer-Daten",
       "Sendet Daten über Programm-Installationen\\nSupport-Unterstützung beim Setup", true},
      {"terminalserver", "T&erminal-Server",
       "Konfiguration für den Einsatz mit dem\\nMicrosoft Terminal-Server oder Citrix", true},
  };
  for (const Row& row : rows) {
    // The shown flag goes in as AddButton's add-or-skip parameter: rows for absent products are
    // never created, and iVisible is always true.
    ctlMultiButton1_->AddButton(row.caption, row.label, row.key, true, true, row.shown);
  }
}

// The customer number when the product-management product is there; its computer ID and the
// article-management one follow once the maker's general component is part of the tool.
void formMain::FillQuickInfo() {
  lblQuickInfo_->setText("");
  const AppObjects& app = services_.information.app;
  std::string text;
  if (app.SortivaPresent) {
    // The customer number is the KDNR value under the Sortiva key, empty when it is not set.
    vlmRegistry registry(app.MachineRegistry());
    vlmRegistry::Args args;
    args.KeyPath = "Software\\Velmora\\Sortiva";
    text += kCustomerNumber + registry.Value("KDNR", "", args) + "\n";
    // probes may be null; the computer-ID lines then stay out.
    if (services_.probes) {
      text += "SV ComputerID: " + clsVLMSortiva(*services_.probes).ComputerID() + "\n";
    }
  }
  if (app.KaromatPresent && services_.probes) {
    text += "KR ComputerID: " + clsVLMKaromat(*services_.probes).ComputerID() + "\n";
  }
  // An empty line would leave the user guessing why only the general commands are offered.
  if (!app.KaromatPresent && !app.SortivaPresent && !app.FluveroPresent && !app.TAVPresent &&
      !app.LayoriaPresent) {
    // With only Fluvero, TAV or Layoria present the label stays empty, because neither branch
    // above adds a line for them.
    text = kNoProduct;
  }
  lblQuickInfo_->setText(QString::fromStdString(text));
}

void formMain::closeEvent(QCloseEvent* event) {
  // A close during a run is refused and only remembered. The run's stop predicate then sees
  // endRequested_, and ExecuteTest calls close() again once the run is over.
  if (runs_ > 0) {
    endRequested_ = true;
    event->ignore();
    return;
  }
  Guard guard("formMain", "Form_QueryUnload", this);
  // This runs only on the close that is accepted, so the kept objects are released once, after any
  // run.
  guard.Do([&] { DiagnosticRun::ReleaseGenObjects(services_); });
  QWidget::closeEvent(event);
}

void formMain::Dispatch(std::string key) {
  Guard guard("formMain", "ctlMultiButton1_Click", this);
  // The comparison is on the lower-cased key; a key matching no branch does nothing.
  key = FoldCase(key);
  guard.Do([&] {
    if (key == "test") {
      ExecuteTest(false, false);
    } else if (key == "testkompakt") {
      ExecuteTest(false, true);
    } else if (key == "svdatadir") {
      SVDataChange();
    } else if (key == "svdatadircheck") {
      CheckSVData();
    } else if (key == "proxylocal") {
      CorrectProxy();
    } else if (key == "proxyuserkr") {
      DeleteProxyKR();
    } else if (key == "proxyusersv") {
      DeleteProxySV();
    } else if (key == "proxyuserfv") {
      DeleteProxyFV();
    } else if (key == "enablesvrights") {
      EnableSVAccess();
    } else if (key == "printsettings") {
      PrinterSettings();
    } else if (key == "printersettingsreset") {
      PrintlistPrinterSettingsReset();
    } else if (key == "tavsetupfinished") {
      TAVSetupFinishedReset();
    } else if (key == "resetsavedlogin") {
      ResetSavedLogin();
    } else if (key == "terminalserver") {
      TerminalServerConfig();
    } else if (key == "remoteaccess") {
      RemoteAccess();
    } else if (key == "removesvsetup") {
      RemoveSetupSV();
    } else if (key == "sendinstallerdata") {
      SendInstallerData();
    } else if (key == "sendscreen") {
      SendScreen(true);
    }
  });
}

void formMain::CheckSVData() {
  // This uses the window's own HTTP client and progress_, so its downloads show in the caption.
  SVDataCheck(services_.tests.app, *http_, progress_).CheckSVData();
}

void formMain::SVDataChange() {
  SVDataCheck(services_.tests.app, *http_, progress_).SVDataChange();
}

void formMain::CorrectProxy() {
  ProxyMaintenance(services_.tests.app, services_.probes).CorrectProxy();
}

void formMain::DeleteProxyKR() {
  ProxyMaintenance(services_.tests.app, services_.probes)
      .DeleteProxy(ProxyMaintenance::Product::Karomat);
}

void formMain::DeleteProxySV() {
  ProxyMaintenance(services_.tests.app, services_.probes)
      .DeleteProxy(ProxyMaintenance::Product::Sortiva);
}

void formMain::DeleteProxyFV() {
  ProxyMaintenance(services_.tests.app, services_.probes)
      .DeleteProxy(ProxyMaintenance::Product::Fluvero);
}

void formMain::EnableSVAccess() {
  RightsMaintenance(services_.tests.app, services_.probes)
      .EnableSVAccess(windowTitle().toStdString());
}

void formMain::PrinterSettings() {
  // A modal dialog owned by this window, on the machine registry.
  frmPrintParameters(services_.tests.app.MachineRegistry(), this).ShowModal();
}

void formMain::PrintlistPrinterSettingsReset() {
  SettingsResets(services_.tests.app).PrintlistPrinterSettingsReset();
}

void formMain::TAVSetupFinishedReset() {
  SettingsResets(services_.tests.app).TAVSetupFinishedReset();
}

void formMain::ResetSavedLogin() {
  SettingsResets(services_.tests.app).ResetSavedLogin();
}

void formMain::TerminalServerConfig() {
  // gRegistry is dereferenced, so it must be set before this command runs.
  frmTermService(*services_.tests.app.gRegistry, this).ShowModal();
}

void formMain::RemoteAccess() {
  velmora::RemoteAccess({.app = services_.tests.app,
                         .facts = services_.submission.facts,
                         .http = *http_,
                         .progress = progress_,
                         .shell = services_.shell})
      .Run(windowTitle().toStdString());
}

void formMain::PreallocateScreenShot() {
  screenShot_->PreallocateScreenShot();
}

void formMain::SendScreen(bool newCapture) {
  // From Dispatch this is always a new capture, not the one preallocated at start-up.
  screenShot_->SendScreen(newCapture, *this);
}

void formMain::RemoveSetupSV() {
  SetupCleanup(services_.tests.app).RemoveSetupSV(windowTitle().toStdString());
}

void formMain::SendInstallerData() {
  InstallerData(services_.submission).SendInstallerData();
}

void formMain::ExecuteTest(bool iSilent, bool icompact) {
  // Counts the run while it is in progress, also when it is left by an order to end.
  struct Counted {
    // The count rises on entry and falls in the destructor, so it also falls when the run is left
    // early.
    explicit Counted(int& runs) : count(runs) { ++count; }
    ~Counted() { --count; }
    int& count;
  };
  {
    // The inner scope ends before the check below, so runs_ no longer counts this run there.
    const Counted counted(runs_);
    DiagnosticRun(services_).ExecuteTest(iSilent, icompact,
                                         {this, [this] { return endRequested_; }});
  }
  // Only the outermost run closes: with nested runs, runs_ is still above zero after the inner
  // one. endRequested_ stays true, and closeEvent then accepts because runs_ is 0.
  if (runs_ == 0 && endRequested_) close();
}

}  // namespace velmora
