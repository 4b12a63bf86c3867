/*
 * Runs the preview program in a child process that turns a bitmap into a PNG, under limits on
 * address space, CPU time and wall time. Make learns the program's start size by running it with
 * --start-size until that succeeds. It then runs the program on the bitmap with room for that
 * size, the decoded picture and the encoder, and maps the exit code to an outcome. Run does the
 * fork, exec and polling wait. Stop sets a flag and kills the child that is recorded under the
 * mutex Run holds around fork.
 */
#include "PreviewHelper.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <thread>
#include <vector>

namespace velmora::server {
namespace {

// Room beyond the start size and the picture for the encoder's own buffers.
constexpr uint64_t kEncoderBytes = 16u << 20;
constexpr auto kPoll = std::chrono::milliseconds(5);

}  // namespace

PreviewHelper::PreviewHelper(std::string program, Limits limits)
    : program_(std::move(program)), limits_(limits) {}

std::string PreviewHelper::BesideThisProgram() {
  std::error_code error;
  // When the link cannot be read, the error is kept and the parent path is empty, which leaves
  // only the bare program name.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (self.parent_path() / "VelmoraPreview").string();
}

std::string PreviewHelper::Name(Outcome outcome) {
  switch (outcome) {
    case Outcome::Made:
      return "png";
    case Outcome::TooLarge:
      return "too large";
    case Outcome::Broken:
      return "broken";
    default:
      return "failed";
  }
}

PreviewHelper::Outcome PreviewHelper::Make(const std::string& bitmap, const std::string& png,
                                           const std::string& temporaryFolder) {
  const auto start = StartSize();
  if (!start) return Outcome::Failed;
  const auto code =
      Run({program_, bitmap, png, temporaryFolder, std::to_string(limits_.decodedBytes)},
          *start + limits_.decodedBytes + kEncoderBytes, nullptr);
  // A stop kills the child, so its end counts as a failure rather than as a broken picture.
  if (stopping_) return Outcome::Failed;
  // No code means the child could not start, exited with 127, ended on a signal, or was killed at
  // the deadline.
  if (!code) return Outcome::Broken;  // a crash, or a limit reached
  switch (static_cast<Exit>(*code)) {
    case Exit::Made:
      return Outcome::Made;
    case Exit::Broken:
      return Outcome::Broken;
    case Exit::TooLarge:
      return Outcome::TooLarge;
    default:
      return Outcome::Failed;
  }
}

void PreviewHelper::Stop() {
  stopping_ = true;
  const std::lock_guard lock(mutex_);
  if (running_ > 0) kill(running_, SIGKILL);
}

// Measured once: the program with its libraries loaded and its decoder and encoder set up.
std::optional<uint64_t> PreviewHelper::StartSize() {
  // A measured size is cached, and a failed measure is tried again on the next Make.
  if (startSize_) return startSize_;
  std::string output;
  // Runs with 0, meaning no address-space limit, and with standard output captured. No exit code
  // also counts as failure here.
  if (Run({program_, "--start-size"}, 0, &output) != 0) return std::nullopt;
  uint64_t size = 0;
  const auto [end, error] = std::from_chars(output.data(), output.data() + output.size(), size);
  // The output must begin with a positive number. from_chars ignores whatever follows it, such as
  // a newline.
  if (error != std::errc() || size == 0) return std::nullopt;
  startSize_ = size;
  return startSize_;
}

std::optional<int> PreviewHelper::Run(const std::vector<std::string>& arguments,
                                      uint64_t addressSpace, std::string* output) {
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  for (auto& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int pipeEnds[2] = {-1, -1};
  // The two pipe ends close at exec, but the copy that dup2 places on standard output stays open
  // in the program.
  if (output && pipe2(pipeEnds, O_CLOEXEC) != 0) return std::nullopt;
  const rlimit space{addressSpace, addressSpace};
  const rlimit cpu{static_cast<rlim_t>(limits_.cpuSeconds),
                   static_cast<rlim_t>(limits_.cpuSeconds)};
  pid_t child = -1;
  {
    const std::lock_guard lock(mutex_);
    // Checking the flag under the same lock that Stop takes means a child is either never started
    // or recorded before Stop looks for it.
    if (stopping_) return std::nullopt;
    child = fork();
    if (child == 0) {
      // Only what is safe between fork and exec in a process with threads.
      const int nothing = open("/dev/null", O_RDWR);
      dup2(nothing, STDIN_FILENO);
      dup2(output ? pipeEnds[1] : nothing, STDOUT_FILENO);
      if (addressSpace > 0) setrlimit(RLIMIT_AS, &space);
      setrlimit(RLIMIT_CPU, &cpu);
      execv(argv[0], argv.data());
      // 127 marks a failed exec, and the waiting side reads it as no exit code.
      _exit(127);
    }
    running_ = child;
  }
  // The parent closes its write end, so reads meet end of file once the child has exited.
  if (output) close(pipeEnds[1]);
  std::optional<int> code;
  const auto deadline = std::chrono::steady_clock::now() + limits_.wall;
  // Polls every 5 ms instead of blocking, so the wall-clock deadline can be checked between waits.
  for (int status = 0; child > 0;) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) {
      if (WIFEXITED(status) && WEXITSTATUS(status) != 127) code = WEXITSTATUS(status);
      break;
    }
    // A failed wait or a passed deadline kills the child and waits for it, so no zombie is left.
    if (ended < 0 || std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(kPoll);
  }
  {
    const std::lock_guard lock(mutex_);
    running_ = -1;
  }
  // The output is read only after the child has ended, so it has to fit in the pipe's buffer.
  if (output) {
    char buffer[64];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
      output->append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
  }
  return code;
}

}  // namespace velmora::server
