#pragma once

#include <functional>

#include "info/clsInformation.h"
#include "platform/host/HostDesktop.h"
#include "platform/host/HostShell.h"
#include "products/ProbeServices.h"
#include "report/IReport.h"
#include "report/ReportSubmission.h"
#include "report/clsTests.h"

class QWidget;

namespace velmora {

// The diagnostic test of the PC and the installed products: a fixed sequence of information
// topics and tests, each appending its lines to the report, with the window system's events
// let through between steps.
class DiagnosticRun {
 public:
  // Where an interactive run shows its window, and when the program wants it to stop.
  struct Window {
    QWidget* owner = nullptr;  // the main window
    // True once the program is to end: the run stops after its current step.
    std::function<bool()> endRequested;
  };

  struct Services {
    clsTests::Services tests;
    clsInformation::Services information;
    ReportSubmission::Services submission;
    // The product probes; without them the products are neither probed nor identified.
    const ProbeServices* probes = nullptr;
    // The desktop's shell; without it no program is started and no address opened.
    HostShell* shell = nullptr;
    // The user's desktop; without it no window is found and no picture taken.
    HostDesktop* desktop = nullptr;
  };

  explicit DiagnosticRun(const Services& services) : services_(services) {}

  // The silent presence checks of the five products, into the presence flags.
  static void CheckProducts(const Services& services);
  // Keeps the general-component objects (crypt, structure, registry) of the installed
  // product-management and article-management products for the program's life.
  static void KeepGenObjects(const Services& services);
  // Releases them: the article-management product's first.
  static void ReleaseGenObjects(const Services& services);

  // The topics and tests of a run, into `report`; compact runs the reduced online tests. Once
  // `stop` answers true after a step, the remaining steps are skipped.
  void Steps(IReport& report, bool icompact, const std::function<bool()>& stop = {});
  // The run with a report window: shown unless silent; silent runs post the report at the end
  // and close the window. A window closed during the run, or the program's end, stops the run
  // after its current step and releases the window.
  void ExecuteTest(bool iSilent, bool icompact, const Window& window);
  void ExecuteTest(bool iSilent, bool icompact) { ExecuteTest(iSilent, icompact, Window()); }
  // What became of a silent run's report post.
  const ReportSubmission::Outcome& SilentOutcome() const { return silentOutcome_; }

 private:
  const Services& services_;
  ReportSubmission::Outcome silentOutcome_;
};

}  // namespace velmora
