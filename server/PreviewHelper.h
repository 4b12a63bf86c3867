#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velmora::server {

// Runs the preview program (VelmoraPreview) for one bitmap at a time, as a process of its own
// with limits: its address space is what it takes at its start plus the budget of decoded
// bytes (4 a pixel), its CPU time and its time in all are bounded. A crash or a limit reached
// is a picture the decoder could not take: "broken". So no bitmap can take the server's memory
// or its decoder down, and the server needs no image library.
class PreviewHelper {
 public:
  // The program's exit codes.
  enum class Exit { Made = 0, Failed = 1, Broken = 2, TooLarge = 3 };
  enum class Outcome { Made, Broken, TooLarge, Failed };
  struct Limits {
    uint64_t decodedBytes = 40'000'000;  // 10 million pixels
    int cpuSeconds = 20;
    std::chrono::milliseconds wall{std::chrono::seconds(60)};
  };

  PreviewHelper(std::string program, Limits limits);

  // Makes `png` of `bitmap`, written first into `temporaryFolder`.
  Outcome Make(const std::string& bitmap, const std::string& png,
               const std::string& temporaryFolder);
  // Ends a helper at work at once (its outcome: Failed) and starts no more.
  void Stop();
  bool Stopping() const { return stopping_; }

  // The preview program beside the running one.
  static std::string BesideThisProgram();
  // The index's name for an outcome: "png", "broken", "too large", "failed".
  static std::string Name(Outcome outcome);

 private:
  std::optional<uint64_t> StartSize();
  // The exit code, or nothing when the program died or ran out of time.
  std::optional<int> Run(const std::vector<std::string>& arguments, uint64_t addressSpace,
                         std::string* output);

  const std::string program_;
  const Limits limits_;
  std::optional<uint64_t> startSize_;
  std::mutex mutex_;
  pid_t running_ = -1;
  std::atomic<bool> stopping_ = false;
};

}  // namespace velmora::server
