/*
 * Keeps the installed LogFiles pointer in one function-local atomic shared by Install and
 * Installed.
 */
#include "base/LogFiles.h"

#include <atomic>

namespace velmora {
namespace {

std::atomic<const LogFiles*>& Current() {
  static std::atomic<const LogFiles*> files{nullptr};
  return files;
}

}  // namespace

void LogFiles::Install(const LogFiles* files) {
  Current().store(files);
}

const LogFiles* LogFiles::Installed() {
  return Current().load();
}

}  // namespace velmora
