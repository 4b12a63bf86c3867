// VelmoraST: the service tool. "/report [FILE]" writes the diagnostic report of this machine
// to standard output or a file; "/silent" runs it and posts it to the maker's web server.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/ConsoleUi.h"
#include "app/ProgramServices.h"
#include "app/QtApplication.h"
#include "app/QtUi.h"
#include "app/formMain.h"
#include "base/TextCompare.h"
#include "codec/CodePage.h"
#include "platform/files/GermanErrorText.h"
#include "platform/linux/HostFiles.h"
#include "platform/linux/LinuxProcess.h"
#include "report/ReportText.h"

namespace {

constexpr const char* kUsage =
    "Aufruf: VelmoraST [/report [DATEI] | /silent | /svdata | /?]\n"
    "  /report         prüft den PC und schreibt den Bericht auf die Standardausgabe\n"
    "  /report DATEI   schreibt den Bericht in die Datei (wie \"Speichern\")\n"
    "  /silent         prüft den PC und sendet den Bericht an den Velmora-Server\n"
    "  /svdata         vergleicht das SVData-Verzeichnis mit der Vorgabe des Servers\n"
    "Ohne Angabe öffnet sich das Hauptfenster.\n";

int Report(velmora::ProgramServices& services, const std::string& file) {
  using namespace velmora;
  ReportText report;
  DiagnosticRun(services.Run()).Steps(report, false);
  if (file.empty()) {
    for (const std::string& line : report.Lines()) std::cout << line << "\n";
    return std::cout.good() ? 0 : 1;
  }
  // As "Speichern" writes it, into whatever the path names: a FIFO or device is written into,
  // never replaced.
  const int error = services.App().Paths().Files().WriteNamedData(
      std::filesystem::absolute(file).lexically_normal().string(),
      CodePage::Utf8ToAnsi(report.Joined()));
  if (error != 0) {
    std::cerr << "Der Bericht konnte nicht nach " << file
              << " geschrieben werden: " << GermanErrorText::ForHost(error) << "\n";
    return 1;
  }
  return 0;
}

// A silent run fails when its report did not reach the server: where it was kept is told, or
// why it could not be kept either.
int Silent(const velmora::ReportSubmission::Outcome& outcome, const velmora::PathMap& paths) {
  using namespace velmora;
  if (outcome.posted) return 0;
  std::cerr << "Der Bericht konnte nicht an den Velmora-Server gesendet werden";
  if (outcome.keptAt.empty()) {
    std::cerr << ".\n";
  } else if (outcome.keepError != 0) {
    std::cerr << " und auch nicht als " << outcome.keptAt
              << " gespeichert werden: " << GermanErrorText::ForHost(outcome.keepError) << "\n";
  } else {
    std::cerr << "; er liegt in " << outcome.keptAt << " ("
              << paths.ToHost(outcome.keptAt).value_or("") << ").\n";
  }
  return 1;
}

// 2 when the machine's registry is damaged: the report was made all the same (the hotline needs
// it most then), but it cannot say much about the products.
int Damaged(velmora::ProgramServices& services) {
  const auto damaged = services.App().MachineRegistry().Damaged();
  if (damaged.empty()) return 0;
  std::cerr << velmora::formMain::DamageText(damaged, "\n");
  return 2;
}

// The main window, on the host's display or, without one, offscreen.
// With `dataCheck` only the data-directory check runs, with its dialogs (on standard error
// without a display), and the program ends.
int Window(velmora::ProgramServices& services, const velmora::Machine::Environment& environment,
           int argc, char** argv, bool dataCheck) {
  using namespace velmora;
  const bool display =
      !environment.Variable("DISPLAY").empty() || !environment.Variable("WAYLAND_DISPLAY").empty();
  if (!display && !dataCheck) {
    std::cerr << "Kein Bildschirm gefunden: das Hauptfenster läuft unsichtbar (Strg+C beendet "
                 "es). Den Bericht dieses PCs gibt VelmoraST /report aus.\n";
  }
  const auto application = QtApplication::Start(argc, argv, display);
  QtUi ui;
  // Without a display nobody sees a box: the data-directory check tells on standard error.
  ConsoleUi console(std::cerr);
  Ui::Install(display || !dataCheck ? static_cast<Ui*>(&ui) : &console);
  formMain window(services.Run());
  ui.SetMainWindow(&window);
  window.Load();
  if (dataCheck) {
    window.CheckSVData();
    Ui::Install(nullptr);
    return 0;
  }
  window.PreallocateScreenShot();
  window.show();
  const int code = application->exec();
  Ui::Install(nullptr);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora;
  LinuxProcess::InstallForThisProgram();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const std::string word = arguments.empty() ? "" : FoldCase(arguments[0]);
  if (word == "/?" || word == "--help") {
    std::cout << kUsage;
    return 0;
  }
  const Machine::Environment environment = Machine::HostEnvironment();
  ProgramServices services(environment);
  if (!services.Ready()) {
    std::cerr << "Die Maschine unter " << services.Root() << " kann nicht verwendet werden: "
              << (services.PrepareError() == ENOENT && Machine::Named(environment)
                      ? "WINEPREFIX nennt einen Ordner, den es nicht gibt"
                      : GermanErrorText::ForHost(services.PrepareError()))
              << ".\n";
    return 1;
  }
  if (word == "/report") {
    DiagnosticRun::CheckProducts(services.Run());
    DiagnosticRun::KeepGenObjects(services.Run());
    const int code = Report(services, arguments.size() > 1 ? arguments[1] : "");
    return code == 0 ? Damaged(services) : code;
  }
  if (word != "/silent") return Window(services, environment, argc, argv, word == "/svdata");
  // Nobody is asked in a silent run: no Ui is installed, so every question counts as cancelled,
  // and no window is shown, so no display is needed.
  const auto application = QtApplication::Start(argc, argv, false);
  DiagnosticRun::CheckProducts(services.Run());
  DiagnosticRun::KeepGenObjects(services.Run());
  DiagnosticRun run(services.Run());
  run.ExecuteTest(true, false);
  const int code = Silent(run.SilentOutcome(), services.App().Paths());
  return std::max(code, Damaged(services));
}
