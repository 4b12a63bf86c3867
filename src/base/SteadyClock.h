#pragma once

#include <chrono>
#include <cstdint>

namespace velmora {

// Milliseconds on the host's steady clock: what the tick counts of measurements use.
inline int64_t SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace velmora
