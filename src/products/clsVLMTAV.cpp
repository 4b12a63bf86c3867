/*
 * Probes the online browser. StandardInfos enumerates its values under both HKLM and HKCU,
 * FileInformation writes the TAV.EXE version line from the folder in its InstallPath value, and
 * SetWorkingRightsPath builds the rights prompt for that folder. The bare "reg InstallPath" reads
 * under the product key, which is the interpreter's base path.
 */
#include "products/clsVLMTAV.h"

#include "base/Guard.h"

namespace velmora {
namespace {

constexpr const char* kComponent = "clsVLMTAV";

}  // namespace

clsVLMTAV::clsVLMTAV(const ProbeServices& services)
    : clsVLMProduct(services, kKey, services.productsComponent) {}

void clsVLMTAV::StandardInfos(bool) {
  Guard guard(kComponent, "StandardInfos", this);
  Header("TAV-INFORMATION");
  guard.Do([&] { ValueLine("regenumvaluesex TAV(HKLM) * SOFTWARE\\Velmora\\Tav hklm"); });
  guard.Do([&] { ValueLine("regenumvaluesex TAV(HKCU) * SOFTWARE\\Velmora\\Tav hkcu"); });
}

void clsVLMTAV::FileInformation() {
  Guard guard(kComponent, "FileInformation", this);
  Header("TAV Files");
  guard.Do([&] { FileLines(SilentRead("reg InstallPath"), {"TAV.EXE      "}); });
}

std::string clsVLMTAV::SetWorkingRightsPath(bool iShareData) {
  return WorkingRightsText(SilentRead("reg InstallPath"), iShareData);
}

}  // namespace velmora
