#include "base/modErrorService.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <system_error>

#include "base/SecretMask.h"
#include "base/ThisProcess.h"

namespace velmora::modErrorService {
namespace {

constexpr int64_t kFloodIntervalMs = 100;
constexpr int64_t kLogSizeLimit = 0x100000;
constexpr const char* kCrLf = "\r\n";

struct State {
  Environment environment = DefaultEnvironment();
  Writer writer;  // empty: the log files
  bool floodGuardOff = false;
  int64_t lastErrorTick = 0;
  std::string logFolder;
  int64_t logSizeLimit = 0;
  uint64_t entryCounter = 0;
};

State& TheState() {
  static State state;
  return state;
}

// Every use of the state holds this lock: threads of the server log too, and each entry is
// written whole before the next begins.
std::mutex& TheLock() {
  static std::mutex lock;
  return lock;
}

std::string Hex4(int32_t number) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04X", static_cast<uint32_t>(number));
  const std::string hex = buffer;
  return hex.substr(hex.size() - 4);
}

std::string Formatted(const char* format, const std::tm& time) {
  char buffer[32];
  const size_t length = std::strftime(buffer, sizeof buffer, format, &time);
  return std::string(buffer, length);
}

std::string Counter10(uint64_t counter) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%010llu", static_cast<unsigned long long>(counter));
  return buffer;
}

std::string ProgramBaseName(const Environment& environment) {
  return std::filesystem::path(environment.ProgramFile()).stem().string();
}

std::string ProgramFolder(const Environment& environment) {
  return std::filesystem::path(environment.ProgramFile()).parent_path().string();
}

std::string WithSeparator(std::string folder) {
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
  return folder;
}

}  // namespace

Environment DefaultEnvironment() {
  Environment environment;
  environment.TickCount = [] {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  };
  environment.LocalTime = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
  };
  environment.ProgramFile = [] {
    const std::string path = ThisProcess::ProgramPath();
    return path.empty() ? std::string("VelmoraST") : path;
  };
  environment.FallbackFolder = [] {
    const LogFiles* files = LogFiles::Installed();
    return files ? files->TempFolder() : std::string();
  };
  environment.ProcessId = [] { return ThisProcess::ProcessId(); };
  environment.ThreadId = [] { return ThisProcess::ThreadId(); };
  return environment;
}

void Reset(Environment environment) {
  const std::lock_guard lock(TheLock());
  TheState() = State{};
  TheState().environment = std::move(environment);
}

void SetFallbackFolder(std::string folder) {
  const std::lock_guard lock(TheLock());
  TheState().environment.FallbackFolder = [folder = std::move(folder)] { return folder; };
}

void SetWriter(Writer writer) {
  const std::lock_guard lock(TheLock());
  TheState().writer = std::move(writer);
}

Writer LinesTo(std::ostream& stream) {
  return [&stream](const std::string& entry) {
    std::string line;
    size_t start = 0;
    while (start < entry.size()) {
      size_t stop = entry.find(kCrLf, start);
      if (stop == std::string::npos) stop = entry.size();
      const std::string part = entry.substr(start, stop - start);
      if (!part.empty() && part.find_first_not_of('=') != std::string::npos) {
        if (!line.empty()) line += "; ";
        line += part;
      }
      start = stop + 2;
    }
    for (auto& c : line) {
      if (c == '\t') c = ' ';
    }
    line += '\n';
    stream << line << std::flush;
  };
}

namespace {

void WriteToLogFiles(State& state, const std::tm& now, const std::string& threadId,
                     const std::string& entry) {
  const Environment& environment = state.environment;
  if (state.logFolder.empty()) state.logFolder = ProgramFolder(environment);
  state.logFolder = WithSeparator(state.logFolder);
  const std::string baseName = ProgramBaseName(environment);
  const std::string date = Formatted("%Y%m%d", now);
  const std::string fileName = state.logFolder + "vlmErrorLog-" + baseName + "-" + date + "-" +
                               Counter10(state.entryCounter) + "-" + threadId + ".log";
  ++state.entryCounter;

  const LogFiles* files = environment.files ? environment.files : LogFiles::Installed();
  if (!files) return;
  const std::string text = entry + kCrLf;
  const int64_t existing = files->Size(fileName);
  if (state.logSizeLimit == 0) state.logSizeLimit = kLogSizeLimit;
  // An entry that would push the file over the limit lands in the emptied file.
  const bool empty = existing + static_cast<int64_t>(entry.size()) > state.logSizeLimit;
  if (files->Append(fileName, text, empty)) return;

  const std::string fallbackFolder = environment.FallbackFolder();
  if (fallbackFolder.empty()) return;
  const std::string fallback = WithSeparator(fallbackFolder) + "vlmErrorLog-" + baseName + "-" +
                               date + "-" + threadId + ".log";
  files->Append(fallback, text, false);
}

// Adds the footer and hands the entry to the writer; the caller holds the lock.
void WriteLocked(const std::string& text) {
  try {
    State& state = TheState();
    const Environment& environment = state.environment;
    const std::tm now = environment.LocalTime();
    const std::string threadId = std::to_string(environment.ThreadId());
    // A failure may name an address with its login: the password never goes into a log.
    std::string entry = SecretMask::Urls(text);
    entry += "Date\t" + Formatted("%Y-%m-%d", now) + kCrLf;
    entry += "Time\t" + Formatted("%H:%M:%S", now) + kCrLf;
    entry += "Process\t" + std::to_string(environment.ProcessId()) + kCrLf;
    entry += "Tread\t" + threadId + kCrLf;
    entry += kCrLf;
    entry += std::string(45, '=') + kCrLf;
    if (state.writer) {
      state.writer(entry);
    } else {
      WriteToLogFiles(state, now, threadId, entry);
    }
  } catch (...) {
    // The log of failures must never become a failure itself.
  }
}

}  // namespace

int32_t ReportError(int32_t& number, std::string& description, int32_t& line, int32_t& lastDllError,
                    std::string& source, std::string& component, std::string& procedure,
                    std::string& extra) {
  const std::lock_guard lock(TheLock());
  State& state = TheState();
  if (!state.floodGuardOff) {
    const int64_t tick = state.environment.TickCount();
    if (tick - kFloodIntervalMs < state.lastErrorTick) return Leave;
    state.lastErrorTick = tick;
  }

  std::string text;
  text += "Error No.\t" + Hex4(number) + kCrLf;
  text += "Error Description\t" + description + kCrLf;
  text += "Error Source\t" + source + kCrLf;
  text += "Components\t" + component + kCrLf;
  text += "Procedure\t" + procedure + kCrLf;
  text += "Line No.\t" + std::to_string(line) + kCrLf;
  text += "Last DLL Error No.\t" + std::to_string(lastDllError) + kCrLf;
  if (!extra.empty()) {
    text += std::string("Additional Debug String :") + kCrLf;
    text += extra + kCrLf;
  }
  text += kCrLf;
  WriteLocked(text);
  return Resume;
}

void WriteErrorLog(const std::string& text) {
  const std::lock_guard lock(TheLock());
  WriteLocked(text);
}

}  // namespace velmora::modErrorService
