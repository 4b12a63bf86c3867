#pragma once

#include "info/clsInformation.h"
#include "products/ProbeServices.h"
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
    // The product probes; without them the products are neither probed nor identified.
    const ProbeServices* probes = nullptr;
  };

  explicit DiagnosticRun(const Services& services) : services_(services) {}

  // The silent presence checks of the five products, into the presence flags.
  static void CheckProducts(const Services& services);
  // Keeps the general-component objects (crypt, structure, registry) of the installed
  // product-management and article-management products for the program's life.
  static void KeepGenObjects(const Services& services);
  // Releases them: the article-management product's first.
  static void ReleaseGenObjects();

  // The topics and tests of a run, into `report`; compact runs the reduced online tests.
  void Steps(IReport& report, bool icompact);
  // The run with a report window: shown unless silent; silent runs post the report at the end
  // and close the window.
  void ExecuteTest(bool iSilent, bool icompact);

 private:
  const Services& services_;
};

}  // namespace velmora
