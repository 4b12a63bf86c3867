#pragma once

#include "info/clsInformation.h"
#include "report/IReport.h"
#include "report/ReportSubmission.h"
#include "report/clsTests.h"

namespace velmora {

// The diagnostic test of the PC and the installed products: a fixed sequence of information
// topics and tests, each appending its lines to the report, with the window system's events
// let through between steps.
class DiagnosticRun {
 public:
  struct Services {
    clsTests::Services tests;
    clsInformation::Services information;
    ReportSubmission::Services submission;
  };

  explicit DiagnosticRun(const Services& services) : services_(services) {}

  // The silent presence checks of the five products, into the presence flags.
  static void CheckProducts(const Services& services);

  // The topics and tests of a run, into `report`; compact runs the reduced online tests.
  void Steps(IReport& report, bool icompact);
  // The run with a report window: shown unless silent; silent runs post the report at the end
  // and close the window.
  void ExecuteTest(bool iSilent, bool icompact);

 private:
  const Services& services_;
};

}  // namespace velmora
