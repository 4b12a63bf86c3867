#include "base/ThisProcess.h"

#include <atomic>

namespace velmora {
namespace {

std::atomic<const ThisProcess::Source*>& Installed() {
  static std::atomic<const ThisProcess::Source*> source{nullptr};
  return source;
}

}  // namespace

void ThisProcess::Install(const Source* source) {
  Installed().store(source);
}

std::string ThisProcess::ProgramPath() {
  const Source* source = Installed().load();
  return source ? source->ProgramPath() : std::string();
}

std::vector<std::string> ThisProcess::Arguments() {
  const Source* source = Installed().load();
  return source ? source->Arguments() : std::vector<std::string>();
}

uint32_t ThisProcess::ProcessId() {
  const Source* source = Installed().load();
  return source ? source->ProcessId() : 0;
}

uint32_t ThisProcess::ThreadId() {
  const Source* source = Installed().load();
  return source ? source->ThreadId() : 0;
}

}  // namespace velmora
