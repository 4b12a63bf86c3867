/*
 * Reports the data-server product's folders, computer ID and server program file under its own
 * headers through the clsVLMProduct helpers, running each line through guard.Do.
 */
#include "products/clsVLMFV.h"

#include "base/Guard.h"
#include "platform/app/AppObjects.h"

namespace velmora {
namespace {

constexpr const char* kComponent = "clsVLMFV";

}  // namespace

clsVLMFV::clsVLMFV(const ProbeServices& services)
    : clsVLMProduct(services, kKey, services.productsComponent) {}

void clsVLMFV::StandardInfos(bool iWrite) {
  Guard guard(kComponent, "StandardInfos", this);
  Header("Fluvero-INFORMATION");
  guard.Do([&] { ValueLine("reg QDX-PATH", "Program Path"); });
  guard.Do([&] { ValueLine("reg Data-Path", "Data Path"); });
  // Without iWrite only the program and data paths are written.
  if (!iWrite) return;
  guard.Do([&] { ValueLine("reg PicCachePath", "Cache Path"); });
  guard.Do([&] { ComputerIDLine(); });
}

void clsVLMFV::FileInformation() {
  Guard guard(kComponent, "FileInformation", this);
  Header("FV Files");
  const vlmFileUtility& files = *App().gFileUtility;
  // bin is the BIN folder below the program path read from the registry.
  const std::string bin = files.FilePathName(SilentRead("reg QDX-PATH"), "BIN");
  guard.Do([&] { FileLines(bin, {"FVServer.EXE "}); });
}

}  // namespace velmora
