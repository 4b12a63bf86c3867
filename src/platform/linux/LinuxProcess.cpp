/*
 * Answers ThisProcess's questions from /proc and the process id calls. InstallForThisProgram
 * registers static instances of this class and of LinuxLogFiles for the whole program.
 */
#include "platform/linux/LinuxProcess.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/linux/LinuxLogFiles.h"

namespace velmora {

std::string LinuxProcess::ProgramPath() const {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  // A link that cannot be read gives an empty path, not an error.
  return error ? std::string() : path.string();
}

std::vector<std::string> LinuxProcess::Arguments() const {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string raw{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::vector<std::string> arguments;
  size_t start = 0;
  // cmdline separates arguments with NUL bytes and usually ends with one. For example "prog\0-x\0"
  // gives "prog" and "-x". The loop stops when start reaches the size, so a trailing NUL adds no
  // empty argument.
  while (start < raw.size()) {
    const size_t end = raw.find('\0', start);
    arguments.push_back(raw.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Drops the program's own name, the first entry.
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}

uint32_t LinuxProcess::ProcessId() const {
  return static_cast<uint32_t>(getpid());
}

uint32_t LinuxProcess::ThreadId() const {
  return static_cast<uint32_t>(gettid());
}

void LinuxProcess::InstallForThisProgram() {
  // Function-local statics stay alive after this returns, so the pointers handed to Install stay
  // valid for the rest of the program.
  static const LinuxProcess process;
  ThisProcess::Install(&process);
  static const LinuxLogFiles logFiles;
  LogFiles::Install(&logFiles);
}

}  // namespace velmora
