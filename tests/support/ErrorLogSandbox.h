#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace velmora::testing {

// Points the error service at a program in a temporary folder, with a fixed date and time,
// fixed process and thread IDs and a clock the test drives. By default the clock moves one
// second per reading, so consecutive failures are never taken for a flood.
class ErrorLogSandbox {
 public:
  static constexpr uint32_t kProcessId = 4321;
  static constexpr uint32_t kThreadId = 1234;

  ErrorLogSandbox();
  ~ErrorLogSandbox();

  void SetAutoAdvance(int64_t milliseconds) { autoAdvance_ = milliseconds; }
  void Advance(int64_t milliseconds) { tick_ += milliseconds; }
  void SetLocalTime(const std::tm& time) { localTime_ = time; }

  const std::string& ProgramFolder() const { return programFolder_; }
  const std::string& FallbackFolder() const { return fallbackFolder_; }

  // Log files of a folder, sorted by name.
  static std::vector<std::string> LogFiles(const std::string& folder);
  static std::string Contents(const std::string& file);
  // The contents of every log file of the program folder, in name order.
  std::vector<std::string> Entries() const;

 private:
  TempFolder folder_;
  std::string programFolder_;
  std::string fallbackFolder_;
  int64_t tick_ = 1000000;
  int64_t autoAdvance_ = 1000;
  std::tm localTime_{};
};

}  // namespace velmora::testing
