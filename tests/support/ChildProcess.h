#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::testing {

// A program started by a test, in a process group of its own, with extra environment
// variables and its output in files. Whatever is still running at the end is killed with its
// whole group, so that a test never leaves anything behind.
class ChildProcess {
 public:
  struct Options {
    std::map<std::string, std::string> environment;  // added to (or replacing) the test's own
    std::vector<std::string> unset;                  // variables the program must not see
    std::string output = "/dev/null";                // standard output and standard error
    std::string input = "/dev/null";
  };

  ChildProcess(const std::vector<std::string>& arguments, const Options& options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Running();
  // The exit code once the program has ended within `limit` (a signal counts as 128 + its
  // number); nothing while it still runs.
  std::optional<int> Wait(std::chrono::milliseconds limit);
  // Ends the whole group: SIGTERM, then SIGKILL after a second.
  void Stop();
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace velmora::testing
