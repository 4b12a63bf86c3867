/*
 * Registers the product topics of the information table by name. With turns a per-product lambda
 * into a Topic. On each call that Topic builds a new probe of type Probe from services, points it
 * at the given report and runs the lambda with the iWrite flag; the probe ends with the call.
 * Plain topics run StandardInfos, and Karomat's also runs MasterInfo and DBInfo; the files topics
 * run FileInformation and ignore the flag.
 */
#include "products/ProductTopics.h"

#include "products/clsVLMFV.h"
#include "products/clsVLMKaromat.h"
#include "products/clsVLMLayoria.h"
#include "products/clsVLMSortiva.h"
#include "products/clsVLMTAV.h"

namespace velmora {
namespace {

template <typename Probe, typename Run>
InformationTopics::Topic With(const ProbeServices& services, Run run) {
  // services is captured by reference, so it must outlive every topic built here; run is copied
  // into the topic.
  return [&services, run](IReport* report, bool iWrite) {
    Probe probe(services);
    probe.SetReport(report);
    run(probe, iWrite);
  };
}

}  // namespace

void ProductTopics::Fill(InformationTopics& table, const ProbeServices& services) {
  // One probe runs all three steps, in this order, on the same report.
  table.Add("karomat", With<clsVLMKaromat>(services, [](clsVLMKaromat& probe, bool iWrite) {
              probe.StandardInfos(iWrite);
              probe.MasterInfo(iWrite);
              probe.DBInfo(iWrite);
            }));
  table.Add("krfiles", With<clsVLMKaromat>(
                           services, [](clsVLMKaromat& probe, bool) { probe.FileInformation(); }));
  table.Add("sortiva", With<clsVLMSortiva>(services, [](clsVLMSortiva& probe, bool iWrite) {
              probe.StandardInfos(iWrite);
            }));
  table.Add("svfiles", With<clsVLMSortiva>(
                           services, [](clsVLMSortiva& probe, bool) { probe.FileInformation(); }));
  table.Add("tav", With<clsVLMTAV>(services, [](clsVLMTAV& probe, bool iWrite) {
              probe.StandardInfos(iWrite);
            }));
  table.Add("tavfiles",
            With<clsVLMTAV>(services, [](clsVLMTAV& probe, bool) { probe.FileInformation(); }));
  table.Add("layoria", With<clsVLMLayoria>(services, [](clsVLMLayoria& probe, bool iWrite) {
              probe.StandardInfos(iWrite);
            }));
  table.Add("layoriafiles", With<clsVLMLayoria>(services, [](clsVLMLayoria& probe, bool) {
              probe.FileInformation();
            }));
  table.Add("fluvero", With<clsVLMFV>(services, [](clsVLMFV& probe, bool iWrite) {
              probe.StandardInfos(iWrite);
            }));
  table.Add("fvfiles",
            With<clsVLMFV>(services, [](clsVLMFV& probe, bool) { probe.FileInformation(); }));
}

}  // namespace velmora
