// Renders every window of the tool, filled with sample content, to PNG files, so that anyone can
// look at them: screens FOLDER (build/screens by default through CTest). On a display the
// pictures are taken from the screen, offscreen from the windows' own painting. Every text of
// the tool's own windows is measured too: one that does not fit its place fails the program.
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "TextFit.h"
#include "app/QtApplication.h"
#include "app/QtUi.h"
#include "app/ctlMultiButton.h"
#include "app/formMain.h"
#include "fixtures/TestMachine.h"
#include "maintenance/frmPrintParameters.h"
#include "maintenance/frmTermService.h"
#include "net/frmAuthentification.h"
#include "platform/files/PathMap.h"
#include "platform/files/vlmFileUtility.h"
#include "platform/linux/LinuxProcess.h"
#include "report/frmReport.h"
#include "support/RealHost.h"
#include "support/ServicesRig.h"

namespace {

using namespace velmora;

// What the screen shows of the window; offscreen, what the window paints.
QPixmap Picture(QWidget& window) {
  // Only an X11 (xcb) display is grabbed from the screen. Any other platform, offscreen included,
  // uses the widget's own painting.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return window.grab();
  // Returns an empty pixmap when the window never becomes exposed, which Save counts as a failure.
  if (!QTest::qWaitForWindowExposed(&window)) return {};
  // The window manager may still be drawing the frame around it.
  QTest::qWait(300);
  return window.screen()->grabWindow(window.winId());
}

// `measure` for the tool's own windows; Qt lays out its standard dialogs itself.
bool Save(QWidget& window, const QString& folder, const char* name, bool measure = true) {
  const QString path = folder + "/" + name + ".png";
  const QPixmap picture = Picture(window);
  // False for an empty picture or a failed write; the path is printed either way.
  const bool saved = !picture.isNull() && picture.save(path);
  std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
  bool fits = true;
  // Every text that does not fit is printed, not only the first, and any one of them makes the
  // result false.
  const auto problems = measure ? testing::TextFit::Problems(window) : std::vector<std::string>();
  for (const std::string& problem : problems) {
    std::printf("DOES NOT FIT: %s\n", problem.c_str());
    fits = false;
  }
  return saved && fits;
}

// Grabs the dialog that the call opens, then closes it.
bool SaveDialog(const QString& folder, const char* name, const std::function<void()>& open,
                bool measure = false) {
  bool saved = false;
  // The timer fires inside the modal loop that open() enters, so the dialog is the active modal
  // widget by then. Closing it lets open() return.
  QTimer::singleShot(100, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    // saved stays false when no modal dialog is up after 100 ms.
    saved = dialog && Save(*dialog, folder, name, measure);
    if (dialog) dialog->close();
  });
  open();
  return saved;
}

bool ButtonList(const QString& folder) {
  ctlMultiButton list;
  // The descriptions hold a backslash followed by n, not a newline character.
  list.AddButton("&Test", "Den PC und alle\\nVelmora-Produkte prüfen", "Test");
  list.AddButton("S&creenshot", "Ein Bild des Bildschirms\\nan die Hotline senden", "Screen");
  list.AddButton("&Fernwartung", "Die Fernwartung starten", "Remote");
  list.AddButton("&Proxy", "Proxy-Einstellungen\\nder Produkte reparieren", "Proxy");
  list.show();
  return Save(list, folder, "ctlMultiButton");
}

// The main window on a machine with the product-management product and a customer number.
bool MainWindow(const QString& folder) {
  testing::TestMachine machine;
  machine.Text(hkey::LocalMachine, "SOFTWARE\\Velmora\\Sortiva", "QDX-PATH", "C:\\Daten");
  machine.Text(hkey::LocalMachine, "Software\\Velmora\\Sortiva", "KDNR", "12345");
  testing::ServicesRig host(machine, ",");
  const auto facts = testing::RealHost::Facts();
  // The real host's facts replace the rig's. facts is declared before window, so it is destroyed
  // after it.
  host.facts = facts.get();
  host.programVersion = "";
  const DiagnosticRun::Services services{host.Tests(), host.Information(), host.Submission()};
  formMain window(services);
  window.Load();
  window.show();
  const bool saved = Save(window, folder, "formMain");
  // Install(nullptr) runs before the window, rig and machine are destroyed.
  AppObjects::Install(nullptr);
  return saved;
}

bool Report(const QString& folder) {
  const PathMap paths(QDir::tempPath().toStdString());
  const vlmFileUtility files(paths, "C:\\", "C:\\");
  frmReport report(files, paths);
  report.AddItem("VelmoraST 1.0", "", true, false, true);
  report.AddItem("Computer", "BUERO-PC", true, false, false);
  report.AddItem("Ping", "12 ms", true, false, false);
  report.AddItem("Sortiva Datenpfad", "nicht erreichbar", false, false, false);
  report.AddItem("Hinweis", "Bitte Netzwerk prüfen", false, true, false);
  report.show();
  // The end panel is turned on after show, so the picture includes it.
  report.SetFinishedVisible(true);
  return Save(report, folder, "frmReport");
}

bool Dialogs(const QString& folder) {
  QtUi ui;
  // The tool's own dialogs are measured; the message box and Qt's file and folder dialogs are not.
  bool saved = SaveDialog(
      folder, "frmAuthentification",
      [] {
        frmAuthentification dialog;
        std::string user = "hans", password;
        bool keep = false;
        dialog.GetAuth(user, password, keep);
      },
      true);
  // The call comes before && saved, so every dialog is grabbed even after an earlier one failed.
  saved =
      SaveDialog(
          folder, "frmPrintParameters",
          [] {
            testing::TestMachine machine;
            machine.Text(hkey::LocalMachine, "SOFTWARE\\Velmora\\Sortiva", "UseTXPrinting", "1");
            machine.Text(hkey::LocalMachine, "SOFTWARE\\Velmora\\Sortiva", "Win98PrintFix", "0");
            frmPrintParameters(machine.Registry()).ShowModal();
          },
          true) &&
      saved;
  saved = SaveDialog(
              folder, "frmTermService",
              [] {
                testing::TestMachine machine;
                machine.Text(hkey::LocalMachine, "SOFTWARE\\Velmora\\Sortiva", "CID per User", "1");
                vlmRegistry registry(machine.Registry());
                // A shown owner for the dialog to open over.
                QWidget owner;
                owner.resize(600, 400);
                owner.show();
                frmTermService(registry, &owner).ShowModal();
              },
              true) &&
          saved;
  saved = SaveDialog(folder, "MessageBox",
                     [&ui] {
                       ui.MessageBox("Soll der Bericht gesendet werden?", "", Ui::Buttons::YesNo,
                                     Ui::Icon::Question);
                     }) &&
          saved;
  saved = SaveDialog(folder, "SaveDialog",
                     [&ui, &folder] {
                       Ui::FileDialog dialog;
                       dialog.save = true;
                       dialog.title = "Save Protocol";
                       dialog.folder = folder.toStdString();
                       dialog.fileName = "VLMProt 20261213 120000.log";
                       dialog.filters = {{"*.txt", "*.txt"}};
                       ui.AskFile(dialog);
                     }) &&
          saved;
  saved = SaveDialog(
              folder, "FolderPicker",
              [&ui, &folder] { ui.PickFolder("Datenpfad wählen", folder.toStdString(), "/"); }) &&
          saved;
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  velmora::LinuxProcess::InstallForThisProgram();
  const auto application = velmora::QtApplication::Start(argc, argv, std::getenv("DISPLAY"));
  // The first argument names the output folder; without it, the folder is screens in the current
  // directory.
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("screens");
  QDir().mkpath(folder);
  // Bitwise & evaluates every call even after one fails, so all pictures are written.
  const bool saved = ButtonList(folder) & MainWindow(folder) & Report(folder) & Dialogs(folder);
  return saved ? 0 : 1;
}
