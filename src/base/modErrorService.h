#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <iosfwd>
#include <string>

#include "base/LogFiles.h"

namespace velmora::modErrorService {

// Answers of ReportError to the failing routine.
enum Answer : int32_t { Retry = 0, Resume = 1, Leave = 2, Terminate = 3 };

// Logs one failure and answers what the failing routine does next (only Resume or Leave).
int32_t ReportError(int32_t& number, std::string& description, int32_t& line, int32_t& lastDllError,
                    std::string& source, std::string& component, std::string& procedure,
                    std::string& extra);

// Appends one entry with the given text to the error log. Failures of the log itself are silent.
// Both may be called from any thread.
void WriteErrorLog(const std::string& text);

// What the service reads of its process. The defaults read the real process; tests replace them.
struct Environment {
  std::function<int64_t()> TickCount;           // monotonic milliseconds
  std::function<std::tm()> LocalTime;           // the current local date and time
  std::function<std::string()> ProgramFile;     // full path of the program file
  std::function<std::string()> FallbackFolder;  // where entries go when the log cannot be opened
  // The files the log is written to; nullptr: those the program installed (LogFiles).
  const LogFiles* files = nullptr;
  std::function<uint32_t()> ProcessId;
  std::function<uint32_t()> ThreadId;
};

Environment DefaultEnvironment();

// Replaces the environment and starts the module state afresh, as a new process would.
void Reset(Environment environment);

// Where entries go when the log file cannot be opened: the root of the machine's C: drive once
// the machine is known.
void SetFallbackFolder(std::string folder);

// Where finished entries go (the whole entry, footer included). Without one, the log files of
// the program; the server sets one line per entry on standard error. Writers are called one
// at a time.
using Writer = std::function<void(const std::string& entry)>;
void SetWriter(Writer writer);
// One line per entry on the stream: the entry's lines joined with "; ".
Writer LinesTo(std::ostream& stream);

}  // namespace velmora::modErrorService
