#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// How a host program ended.
struct HostProgramResult {
  bool started = false;
  bool timedOut = false;  // it was stopped at the time limit
  int exitCode = -1;      // -1 when it did not end by itself
  std::string output;     // its standard output
};

// Runs host programs (no shell) with a time limit.
class HostProgram {
 public:
  static constexpr std::chrono::milliseconds kDefaultLimit{30000};
  // The most of a program's output that is kept; the rest is dropped.
  static constexpr size_t kMaxOutputBytes = 16u << 20;

  // `input` goes to the program's standard input, its standard error nowhere. Input and output
  // are passed at the same time, so neither side waits for the other however much they hold.
  // A program still running at the limit is killed, with everything it started.
  static HostProgramResult Run(const std::vector<std::string>& arguments, std::string_view input,
                               std::chrono::milliseconds limit = kDefaultLimit);
  // Starts a program that runs on by itself, with no time limit: a session of its own,
  // standard input and output on /dev/null. 0 once it runs, else the host's error number.
  static int StartDetached(const std::vector<std::string>& arguments);
  // The path of a program found in the folders of PATH (/usr/bin:/bin when unset); "" when none.
  static std::string Find(const std::string& name);
  static bool IsExecutable(const std::string& path);
};

}  // namespace velmora
