#pragma once

#include "base/ThisProcess.h"

namespace velmora {

// /proc/self/exe, /proc/self/cmdline, getpid and gettid.
class LinuxProcess : public ThisProcess::Source {
 public:
  std::string ProgramPath() const override;
  std::vector<std::string> Arguments() const override;
  uint32_t ProcessId() const override;
  uint32_t ThreadId() const override;

  // Installs one for the whole program, with the log files of the host; for the entry points
  // of programs.
  static void InstallForThisProgram();
};

}  // namespace velmora
