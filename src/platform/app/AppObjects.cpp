/*
 * Keeps one process-wide pointer to the installed AppObjects and builds, from a Machine, the
 * helper objects the rest of the tool reaches through it. Building a set does not install it: the
 * owner calls Install. Until then Get throws, while Current returns nullptr. A set that is
 * destroyed uninstalls itself only when it is the one installed.
 */
#include "platform/app/AppObjects.h"

#include <atomic>
#include <stdexcept>

#include "codec/vlmCodeHex.h"
#include "codec/vlmHashMD5API.h"

namespace velmora {
namespace {
// Never owns the object it points to; it is loaded and stored atomically.
std::atomic<AppObjects*> installed{nullptr};
}  // namespace

AppObjects::AppObjects(const Machine& machine)
    : registry_(machine.registry),
      paths_(machine.paths),
      decimalSeparator_(machine.decimalSeparator) {
  gRegistry = std::make_unique<vlmRegistry>(machine.registry, machine.decimalSeparator);
  gFileInfo = std::make_unique<vlmFileInfo>(machine.paths);
  gHash = std::make_unique<vlmHashMD5API>();
  gFileUtility =
      std::make_unique<vlmFileUtility>(machine.paths, machine.programFolder, machine.tempFolder);
  gCode = std::make_unique<vlmCodeHex>();
  gStrings = std::make_unique<vlmStrings>(machine.decimalSeparator);
}

AppObjects::~AppObjects() {
  // Clearing the pointer first keeps Get from handing out this object while its members are
  // released.
  if (Current() == this) Install(nullptr);
  gRegistry.reset();
  gFileInfo.reset();
  gHash.reset();
  gFileUtility.reset();
  gCode.reset();
  gStrings.reset();
}

AppObjects& AppObjects::Get() {
  AppObjects* objects = installed.load();
  if (!objects) throw std::logic_error("the application-wide objects are not made yet");
  return *objects;
}

AppObjects* AppObjects::Current() {
  return installed.load();
}

void AppObjects::Install(AppObjects* objects) {
  installed.store(objects);
}

}  // namespace velmora
