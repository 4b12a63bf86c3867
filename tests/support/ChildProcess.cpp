#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace velmora::testing {
namespace {

int ExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// In the child only: the environment, the files, then the program. Nothing here may return.
[[noreturn]] void Exec(const std::vector<std::string>& arguments,
                       const ChildProcess::Options& options) {
  setpgid(0, 0);
  for (const auto& name : options.unset) unsetenv(name.c_str());
  for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
  const int in = open(options.input.c_str(), O_RDONLY);
  const int out = open(options.output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (in < 0 || out < 0) _exit(126);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const Options& options) {
  pid_ = fork();
  if (pid_ == 0) Exec(arguments, options);
  if (pid_ < 0) throw std::runtime_error("cannot start " + arguments.at(0));
  setpgid(pid_, pid_);
}

ChildProcess::~ChildProcess() {
  Stop();
}

bool ChildProcess::Running() {
  return !Wait(std::chrono::milliseconds(0));
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit) {
  if (status_ || pid_ < 0) return status_;
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = ExitCode(status);
      // Helpers it started may live on in its group.
      kill(-pid_, SIGKILL);
      return status_;
    }
    if (std::chrono::steady_clock::now() >= end) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void ChildProcess::Stop() {
  if (pid_ < 0 || status_) return;
  kill(-pid_, SIGTERM);
  if (Wait(std::chrono::seconds(1))) return;
  kill(-pid_, SIGKILL);
  Wait(std::chrono::seconds(5));
}

}  // namespace velmora::testing
