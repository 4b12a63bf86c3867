/*
 * Points modErrorService at a temporary program folder, a temporary fallback folder, a
 * controllable clock and fixed process and thread ids for as long as the sandbox lives, and the
 * destructor restores the default environment. The lambdas capture this, so the sandbox must
 * outlive every call into the service made before that reset.
 */
#include "support/ErrorLogSandbox.h"

#include <algorithm>
#include <filesystem>

#include "base/modErrorService.h"

namespace velmora::testing {

ErrorLogSandbox::ErrorLogSandbox()
    : programFolder_(folder_.Path() + "/program"), fallbackFolder_(folder_.Path() + "/fallback") {
  std::filesystem::create_directories(programFolder_);
  std::filesystem::create_directories(fallbackFolder_);
  // struct tm counts years from 1900 and months from zero.
  localTime_.tm_year = 2024 - 1900;
  localTime_.tm_mon = 0;
  localTime_.tm_mday = 31;
  localTime_.tm_hour = 9;
  localTime_.tm_min = 5;
  localTime_.tm_sec = 7;

  modErrorService::Environment environment;
  // Each call returns the current tick, then moves it on by autoAdvance_: from 0 with a step of
  // 10, calls return 0, 10, 20.
  environment.TickCount = [this] {
    const int64_t now = tick_;
    tick_ += autoAdvance_;
    return now;
  };
  environment.LocalTime = [this] { return localTime_; };
  environment.ProgramFile = [this] { return programFolder_ + "/VelmoraST.exe"; };
  environment.FallbackFolder = [this] { return fallbackFolder_; };
  environment.ProcessId = [] { return kProcessId; };
  environment.ThreadId = [] { return kThreadId; };
  modErrorService::Reset(std::move(environment));
}

ErrorLogSandbox::~ErrorLogSandbox() {
  modErrorService::Reset(modErrorService::DefaultEnvironment());
}

std::vector<std::string> ErrorLogSandbox::LogFiles(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".log") files.push_back(entry.path().string());
  }
  // Sorted, so Entries comes back in the same order whatever order the directory lists.
  std::sort(files.begin(), files.end());
  return files;
}

std::string ErrorLogSandbox::Contents(const std::string& file) {
  return ReadFile(file);
}

// Reads only the program folder's logs, not the fallback folder's.
std::vector<std::string> ErrorLogSandbox::Entries() const {
  std::vector<std::string> entries;
  for (const auto& file : LogFiles(programFolder_)) entries.push_back(Contents(file));
  return entries;
}

}  // namespace velmora::testing
