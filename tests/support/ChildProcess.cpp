/*
 * Starts a test program with fork and execve, with files on its standard streams and in a process
 * group of its own, then learns of its end by polling waitpid. Wait keeps the exit code in
 * status_, so later Wait, Running and Stop calls return at once. Stop and the destructor signal
 * the whole group, first SIGTERM, then SIGKILL if it has not ended after a second.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <thread>

namespace velmora::testing {
namespace {

// A death by signal maps to 128 plus its number, as shells report it: SIGKILL (9) gives 137.
int ExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The program's path as the shell would find it.
std::string Resolve(const std::string& program) {
  // A name with a slash is used as given; otherwise each PATH folder is tried in order. An empty
  // entry, such as after a trailing colon, tries "/" plus the name.
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= folders.size();) {
    size_t stop = folders.find(':', start);
    if (stop == std::string::npos) stop = folders.size();
    const std::string candidate = folders.substr(start, stop - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = stop + 1;
  }
  return program;
}

// The test's environment with the options applied, as "NAME=value" entries.
std::vector<std::string> Environment(const ChildProcess::Options& options) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text(*entry);
    const size_t equals = text.find('=');
    // Entries without '=' are dropped.
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  // Removals come before additions, so a name both unset and given in environment ends up set.
  for (const auto& name : options.unset) variables.erase(name);
  for (const auto& [name, value] : options.environment) variables[name] = value;
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  return entries;
}

// The pointers point into texts and stay valid only while texts lives unchanged; the closing
// nullptr is what execve needs.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

// Everything is prepared before the fork: the test's other threads (a server, say) may hold a
// lock that the child would wait for forever, so the child only calls what needs none.
ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const Options& options) {
  const std::string program = Resolve(arguments.at(0));
  std::vector<std::string> argumentTexts = arguments;
  std::vector<std::string> environmentTexts = Environment(options);
  const std::vector<char*> argv = Pointers(argumentTexts);
  const std::vector<char*> envp = Pointers(environmentTexts);
  // O_CLOEXEC keeps these descriptors out of the program; the dup2 copies on 0, 1 and 2 do not
  // carry the flag and stay open.
  const int in = open(options.input.c_str(), O_RDONLY | O_CLOEXEC);
  // Standard output and standard error share this one appending descriptor, so both go into the
  // same file.
  const int out = open(options.output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) {
    if (in >= 0) close(in);
    if (out >= 0) close(out);
    throw std::runtime_error("cannot open the files of " + program);
  }
  pid_ = fork();
  if (pid_ == 0) {
    // The group is set in both child and parent, so it exists before either one goes on, whichever
    // runs first.
    setpgid(0, 0);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execve(program.c_str(), argv.data(), envp.data());
    // 127 tells the test that execve failed.
    _exit(127);
  }
  close(in);
  close(out);
  if (pid_ < 0) throw std::runtime_error("cannot start " + program);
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
    // Polls every 20 ms until the limit passes; a limit of zero makes a single check, which
    // Running relies on.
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
  // If the group has not ended within a second of SIGTERM, it is killed; the last Wait reaps it
  // for up to five seconds.
  if (Wait(std::chrono::seconds(1))) return;
  kill(-pid_, SIGKILL);
  Wait(std::chrono::seconds(5));
}

}  // namespace velmora::testing
