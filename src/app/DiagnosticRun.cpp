/*
 * Runs the diagnostic of the PC and its products against the services it is given. CheckProducts
 * fills the presence flags in AppObjects, and both KeepGenObjects and Steps read them, so it must
 * run first. Steps wraps each topic or test so that it runs through the guard, lets window events
 * through and then asks the stop callback. ExecuteTest creates the report window, hands it to
 * Steps and decides who owns the window afterwards.
 */
#include "app/DiagnosticRun.h"

#include "base/Guard.h"
#include "platform/app/AppObjects.h"
#include "platform/host/Ui.h"
#include "platform/machine/vlmSysInfo.h"
#include "products/clsVLMKaromat.h"
#include "products/clsVLMSortiva.h"
#include "report/frmReport.h"

namespace velmora {

void DiagnosticRun::CheckProducts(const Services& services) {
  AppObjects& app = services.information.app;
  app.KaromatPresent = app.SortivaPresent = app.FluveroPresent = app.TAVPresent =
      app.LayoriaPresent = false;
  clsTests tests(services.tests);
  app.KaromatPresent = tests.Karomat(false);
  app.SortivaPresent = tests.Sortiva(false);
  app.FluveroPresent = tests.Fluvero(false);
  app.TAVPresent = tests.TAV(false);
  app.LayoriaPresent = tests.Layoria(false);
}

namespace {

template <typename Probe>
AppObjects::KeptGenObjects Keep(Probe& probe) {
  // The three objects go in the order crypt, structure, registry, as KeptGenObjects takes them.
  return {probe.GetCryptObj(), probe.GetStrucObj(), probe.GetRegistryObj()};
}

}  // namespace

void DiagnosticRun::KeepGenObjects(const Services& services) {
  AppObjects& app = services.information.app;
  // Without probes nothing is kept, and any objects kept earlier stay as they were.
  if (!services.probes) return;
  if (app.SortivaPresent) {
    clsVLMSortiva probe(*services.probes);
    app.SortivaObjects = Keep(probe);
  }
  if (app.KaromatPresent) {
    clsVLMKaromat probe(*services.probes);
    app.KaromatObjects = Keep(probe);
  }
}

void DiagnosticRun::ReleaseGenObjects(const Services& services) {
  AppObjects& app = services.information.app;
  // Karomat's objects are cleared before Sortiva's, the reverse of the order in which they were
  // kept.
  app.KaromatObjects = {};
  app.SortivaObjects = {};
}

void DiagnosticRun::Steps(IReport& report, bool icompact, const std::function<bool()>& stop) {
  Guard guard("formMain", "ExecuteTest");
  clsTests tests(services_.tests);
  clsInformation information(services_.information);
  tests.SetReport(&report);
  information.SetReport(&report);
  const AppObjects& app = services_.information.app;
  bool stopped = false;
  // Once stopped is set, every later step returns at once, so a true stop answer ends the run
  // after the step just finished; an empty stop never stops it.
  const auto step = [&](const auto& work) {
    if (stopped) return;
    guard.Do(work);
    // Pumping after each step lets a close request reach the report window before stop is asked.
    Ui::Get().PumpEvents();
    stopped = stop && stop();
  };
  const auto topic = [&](const char* word) {
    step([&] { information.Information(word, true, true); });
  };
  // The database-component check joins the sequence with the database layer.
  topic("head");
  topic("sys");
  step([&] { tests.CheckNTPermissions(); });
  // The product topics depend on the flags from CheckProducts; with all flags false, only the
  // machine topics and tests run.
  if (app.SortivaPresent) {
    topic("sortiva");
    topic("svfiles");
    step([&] { tests.Assume("sortiva", true); });
  }
  if (app.TAVPresent) {
    topic("tav");
    topic("tavfiles");
  }
  if (app.LayoriaPresent) {
    topic("layoria");
    topic("layoriafiles");
  }
  if (app.KaromatPresent) {
    topic("karomat");
    topic("krfiles");
  }
  if (app.FluveroPresent) {
    topic("fluvero");
    topic("fvfiles");
  }
  step([&] { tests.AdditionalOnlineTests(icompact); });
  topic("tracert");
  step([&] { information.ADOFunction(); });
  topic("nics");
  step([&] { tests.InternetStatus(); });
  topic("ieconfiguration");
  topic("localshares");
  // The users and groups step runs only when the machine registry reports an NT system.
  if (modMain::IsWinNT(app.MachineRegistry())) step([&] { information.TestUsersGroups(); });
  step([&] { tests.TestPrinterInfo(); });
  step([&] { tests.TestDependencyVersions(false); });
  step([&] { tests.TestInstalledComponents(); });
}

void DiagnosticRun::ExecuteTest(bool iSilent, bool icompact, const Window& window) {
  Guard guard("formMain", "ExecuteTest");
  const AppObjects& app = services_.information.app;
  if (iSilent) {
    // Never shown: the report goes to the server and the window away with the run.
    frmReport report(*app.gFileUtility, app.Paths());
    report.SetSubmission(std::make_unique<ReportSubmission>(services_.submission));
    guard.Do([&] { report.setWindowTitle("Test Report"); });
    Steps(report, icompact);
    guard.Do([&] { report.SetFinishedVisible(true); });
    guard.Do([&] { report.SubmitReport(true, "", true, "Screen-Shot"); });
    // The report lives on this stack frame, so the outcome is copied out before the report is
    // destroyed on return.
    silentOutcome_ = report.Submission()->LastOutcome();
    return;
  }
  // The busy cursor holds for the whole function, until the run finishes or stops.
  const Ui::BusyCursor busy;
  auto report = std::make_unique<frmReport>(*app.gFileUtility, app.Paths(), window.owner);
  report->SetSubmission(std::make_unique<ReportSubmission>(services_.submission));
  report->SetRunning(true);
  guard.Do([&] {
    report->Clear();
    report->setWindowTitle("Test Report");
    report->show();
  });
  const auto ended = [&] { return window.endRequested && window.endRequested(); };
  // The run stops after the step in which the window was asked to close or the program to end.
  Steps(*report, icompact, [&] { return report->CloseRequested() || ended(); });
  // Returning here lets the unique_ptr delete the window.
  if (report->CloseRequested() || ended()) return;
  report->SetRunning(false);
  guard.Do([&] { report->SetFinishedVisible(true); });
  // The window outlives the run until the user closes it; its owner releases it at the latest.
  frmReport* shown = report.release();
  // From here on, the window deletes itself when the user closes it.
  shown->setAttribute(Qt::WA_DeleteOnClose);
}

}  // namespace velmora
