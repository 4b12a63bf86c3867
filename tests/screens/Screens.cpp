// Renders every window of the tool, filled with sample content, to PNG files, so that anyone can
// look at them: screens FOLDER (build/screens by default through CTest).
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <string>

#include "app/QtApplication.h"
#include "app/QtUi.h"
#include "app/ctlMultiButton.h"
#include "app/formMain.h"
#include "fixtures/TestMachine.h"
#include "net/frmAuthentification.h"
#include "platform/files/vlmFileUtility.h"
#include "platform/linux/CupsPrintSpooler.h"
#include "platform/linux/LinuxHostAccounts.h"
#include "platform/linux/LinuxHostAdapters.h"
#include "platform/linux/LinuxHostNetwork.h"
#include "platform/linux/LinuxIcmp.h"
#include "platform/linux/LinuxProcess.h"
#include "platform/linux/LinuxSystemFacts.h"
#include "platform/machine/PathMap.h"
#include "report/frmReport.h"

namespace {

using namespace velmora;

bool Save(QWidget& window, const QString& folder, const char* name) {
  const QString path = folder + "/" + name + ".png";
  const bool saved = window.grab().save(path);
  std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
  return saved;
}

// Grabs the dialog that the call opens, then closes it.
bool SaveDialog(const QString& folder, const char* name, const std::function<void()>& open) {
  bool saved = false;
  QTimer::singleShot(100, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    saved = dialog && Save(*dialog, folder, name);
    if (dialog) dialog->close();
  });
  open();
  return saved;
}

bool ButtonList(const QString& folder) {
  ctlMultiButton list;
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
  AppObjects app(
      {machine.Registry(), machine.Paths(), "C:\\Programme\\VelmoraST", "C:\\Temp", ","});
  AppObjects::Install(&app);
  LinuxSystemFacts facts;
  LinuxIcmp icmp;
  LinuxHostNetwork network;
  LinuxHostAdapters adapters;
  CupsPrintSpooler spooler(machine.Folder() + "/none.sock");
  Shares shares(machine.Paths(), machine.Folder() + "/smb.conf");
  LinuxHostAccounts host;
  Accounts accounts(host);
  vlmSecurityCheck security(machine.Registry(), machine.Paths(), machine.Store(), machine.Files(),
                            machine.Root());
  const DiagnosticRun::Services services{
      {machine.Registry(), security, icmp, network, spooler, {}, "C:\\windows\\system32", {}},
      {machine.Registry(), facts, icmp, adapters, shares, accounts, "", {}, {}, {}},
      {facts, machine.Registry(), {}}};
  formMain window(services);
  window.Load();
  window.show();
  const bool saved = Save(window, folder, "formMain");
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
  report.SetFinishedVisible(true);
  return Save(report, folder, "frmReport");
}

bool Dialogs(const QString& folder) {
  QtUi ui;
  bool saved = SaveDialog(folder, "frmAuthentification", [] {
    frmAuthentification dialog;
    std::string user = "hans", password;
    bool keep = false;
    dialog.GetAuth(user, password, keep);
  });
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
  saved = SaveDialog(folder, "FolderPicker",
                     [&ui, &folder] { ui.PickFolder("Datenpfad wählen", folder.toStdString()); }) &&
          saved;
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  velmora::LinuxProcess::InstallForThisProgram();
  const auto application = velmora::QtApplication::Start(argc, argv, false);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("screens");
  QDir().mkpath(folder);
  const bool saved = ButtonList(folder) & MainWindow(folder) & Report(folder) & Dialogs(folder);
  return saved ? 0 : 1;
}
