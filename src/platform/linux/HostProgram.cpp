#include "platform/linux/HostProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/linux/BrokenPipeGuard.h"
#include "platform/linux/FileDescriptor.h"

extern char** environ;

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

struct Pipe {
  FileDescriptor read;
  FileDescriptor write;
  bool Open() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    read.Reset(ends[0]);
    write.Reset(ends[1]);
    return true;
  }
};

// Feeds the input and collects the output until both are done or the time is up; false then.
bool Exchange(FileDescriptor& in, FileDescriptor& out, std::string_view input, std::string& output,
              Clock::time_point deadline) {
  size_t sent = 0;
  if (input.empty()) in.Reset();
  if (in.Valid()) fcntl(in.Get(), F_SETFL, O_NONBLOCK);
  while (out.Valid()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fds[2] = {{out.Get(), POLLIN, 0}, {in.Get(), POLLOUT, 0}};
    const int ready = poll(fds, in.Valid() ? 2 : 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    if (fds[0].revents) {
      char buffer[65536];
      const ssize_t got = read(out.Get(), buffer, sizeof buffer);
      // Output beyond the limit is read and dropped, so the program never waits on a full pipe.
      if (got > 0 && output.size() < HostProgram::kMaxOutputBytes) {
        output.append(buffer, std::min<size_t>(static_cast<size_t>(got),
                                               HostProgram::kMaxOutputBytes - output.size()));
      }
      if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) out.Reset();
    }
    if (in.Valid() && fds[1].revents) {
      // A program that stopped reading shows as EPIPE: its output is still collected.
      const ssize_t put = write(in.Get(), input.data() + sent, input.size() - sent);
      if (put > 0) sent += static_cast<size_t>(put);
      if (sent == input.size() || (put < 0 && errno != EINTR && errno != EAGAIN)) in.Reset();
    }
  }
  return true;
}

// Waits for the child's end until the deadline; false when it still runs then.
bool EndedBy(pid_t child, Clock::time_point deadline, int& status) {
  while (true) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return true;
    if (ended < 0 && errno != EINTR) {
      status = -1;  // someone else took its end: no exit code to tell
      return true;
    }
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Starts the program with the standard streams that `actions` sets up (and then destroys), no
// signal held back whatever this thread holds, and `grouping`: its own process group or its
// own session. 0 or the error number.
int Spawn(const std::vector<std::string>& arguments, posix_spawn_file_actions_t& actions,
          short grouping, pid_t& child) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  if (grouping == POSIX_SPAWN_SETPGROUP) posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETSIGMASK | grouping));
  std::vector<std::string> words = arguments;
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int spawned =
      posix_spawn(&child, words[0].c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return spawned;
}

}  // namespace

HostProgramResult HostProgram::Run(const std::vector<std::string>& arguments,
                                   std::string_view input, std::chrono::milliseconds limit) {
  HostProgramResult result;
  if (arguments.empty()) return result;
  Pipe in;
  Pipe out;
  if (!in.Open() || !out.Open()) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.read.Get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.write.Get(), STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  // Its own process group, so that a time-out also stops whatever it started.
  const int spawned = Spawn(arguments, actions, POSIX_SPAWN_SETPGROUP, child);
  in.read.Reset();
  out.write.Reset();
  if (spawned != 0) return result;
  result.started = true;
  const auto deadline = Clock::now() + limit;
  const BrokenPipeGuard guard;
  int status = 0;
  // A program may close its output and still run on: the time limit holds for its end too.
  const bool finished = Exchange(in.write, out.read, input, result.output, deadline) &&
                        EndedBy(child, deadline, status);
  if (!finished) {
    kill(-child, SIGKILL);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.timedOut = true;
  }
  if (finished && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

int HostProgram::StartDetached(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return EINVAL;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  // A session of its own: ending the tool, or its terminal, does not end the program.
  const int spawned = Spawn(arguments, actions, POSIX_SPAWN_SETSID, child);
  if (spawned != 0) return spawned;
  // Someone has to collect its exit, whenever that comes, or it lingers as a zombie.
  std::thread([child] {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 0;
}

bool HostProgram::IsExecutable(const std::string& path) {
  return access(path.c_str(), X_OK) == 0;
}

std::string HostProgram::Find(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  const char* variable = std::getenv("PATH");
  const std::string folders = variable && *variable ? variable : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t stop = folders.find(':', start);
    if (stop == std::string::npos) stop = folders.size();
    const std::string folder = folders.substr(start, stop - start);
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (IsExecutable(candidate)) return candidate;
    start = stop + 1;
  }
  return {};
}

}  // namespace velmora
