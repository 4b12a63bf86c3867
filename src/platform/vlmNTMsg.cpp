/*
 * Sends a text message to one or more recipients through a pluggable Sender and turns the numeric
 * result into a status text. The default sender looks up smbclient on PATH at each send, runs it
 * with the recipient, and feeds the message to its standard input through a pipe. A clean exit
 * maps to 0. NetSendMessage splits the recipient list on semicolons and reports only the last
 * sender result.
 */
#include "platform/vlmNTMsg.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <vector>

#include "platform/AtomicFile.h"

// The current environment, handed unchanged to the spawned program.
extern char** environ;

namespace velmora {
namespace {

// These codes are also keys of the status table at the end, so each maps to one of its texts.
constexpr int32_t kNotSupported = 50;
constexpr int32_t kInvalidParameter = 87;
constexpr int32_t kRecipientNotFound = 2273;

// Only spaces are trimmed, not tabs, so "  a b " becomes "a b"; text made only of spaces becomes
// empty.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string FindProgram(const char* name) {
  const char* path = std::getenv("PATH");
  // Without PATH, a fixed two-folder list is searched.
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t stop = folders.find(':', start);
    if (stop == std::string::npos) stop = folders.size();
    const std::string candidate = folders.substr(start, stop - start) + "/" + name;
    // The first folder holding an executable file of that name wins; if none does, the result is
    // an empty string.
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = stop + 1;
  }
  return {};
}

// A reader that quits early must not end this process: SIGPIPE is held back for the write and a
// pending one is taken away afterwards.
void WriteWithoutSigpipe(int fd, const std::string& data) {
  sigset_t pipeSignal;
  sigset_t previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  // The mask is per thread, so only this thread's delivery is held back.
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  WriteFully(fd, data);
  const timespec noWait{0, 0};
  // A zero timeout removes a SIGPIPE the write left pending and returns at once when there is
  // none, so restoring the mask afterwards delivers nothing.
  sigtimedwait(&pipeSignal, nullptr, &noWait);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// smbclient -M RECIPIENT -N, the message on its standard input.
int32_t SendWithSmbClient(const std::string& program, const std::string& recipient,
                          const std::string& message) {
  int input[2];
  if (pipe(input) != 0) return kNotSupported;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard input becomes the pipe's read end and its copy of the write end is
  // closed, so it sees end of input once the parent closes its own.
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, input[1]);
  // Output and errors are discarded, so nothing the program prints reaches this process.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> words = {program, "-M", recipient, "-N"};
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent never reads, so its read end is closed whether or not the spawn worked.
  close(input[0]);
  if (spawned != 0) {
    close(input[1]);
    return kNotSupported;
  }
  // The whole message is written before the wait; closing the write end next gives the child end
  // of input.
  WriteWithoutSigpipe(input[1], message);
  close(input[1]);
  int status = 0;
  waitpid(child, &status, 0);
  // Any nonzero exit, or death by a signal, counts as recipient not found.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : kRecipientNotFound;
}

}  // namespace

vlmNTMsg::vlmNTMsg(Sender sender) : sender_(std::move(sender)) {}

vlmNTMsg::Sender vlmNTMsg::SmbClientSender() {
  return [](const std::string& recipient, const std::string& message) {
    const std::string program = FindProgram("smbclient");
    // Without the program, the sender reports not supported.
    return program.empty() ? kNotSupported : SendWithSmbClient(program, recipient, message);
  };
}

std::string vlmNTMsg::NetSendMessage(const std::string& SendTo, const std::string& Message) {
  std::string rest = Trimmed(SendTo);
  // A blank list is rejected before the sender runs.
  if (rest.empty()) return zz_GetNetSendMessageStatus(kInvalidParameter);
  int32_t code = kInvalidParameter;
  while (!rest.empty()) {
    const size_t separator = rest.find(';');
    const std::string recipient = Trimmed(rest.substr(0, separator));
    rest = separator == std::string::npos ? "" : Trimmed(rest.substr(separator + 1));
    // Each recipient's code overwrites the previous one, so for "A; B" only B's result is
    // reported.
    code = sender_(recipient, Message);
  }
  return zz_GetNetSendMessageStatus(code);
}

std::string vlmNTMsg::zz_GetNetSendMessageStatus(int32_t Code) {
  static const std::map<int32_t, std::string> kTexts = {
      {0, "The message was successfully sent."},
      {5, "Access to the computer denied."},
      {50, "Network request not supported."},
      {53, "Sent From: server name was not found."},
      {87, "Invalid parameter(s) have been specified."},
      {123, "Illegal character or malformed name."},
      {2136, "A general network error occurred."},
      {2250, "The network connection could not be found."},
      {2273, "Send To: user or workstation was not found."},
  };
  const auto found = kTexts.find(Code);
  // Codes outside the table get a generic text.
  return found == kTexts.end() ? "Unknown error executing command." : found->second;
}

}  // namespace velmora
