#include "base/SteadyDeadline.h"

#include <ctime>

namespace velmora {
namespace {

constexpr int64_t kNsPerMs = 1000000;
// A coarse clock slower than this is no help.
constexpr int64_t kLargestUsefulResolutionNs = 20 * kNsPerMs;

}  // namespace

SteadyDeadline::SteadyDeadline(int64_t lastMillisecond) {
#ifdef CLOCK_MONOTONIC_COARSE
  timespec resolution{};
  if (clock_getres(CLOCK_MONOTONIC_COARSE, &resolution) != 0) return;
  const int64_t resolutionNs = resolution.tv_sec * 1000000000 + resolution.tv_nsec;
  if (resolutionNs <= 0 || resolutionNs > kLargestUsefulResolutionNs) return;
  // The coarse clock lags the steady one by a tick, under virtual machines by two (measured);
  // four leave room for ticks that come late.
  coarseLimitNs_ = (lastMillisecond + 1) * kNsPerMs - 4 * resolutionNs;
#else
  (void)lastMillisecond;
#endif
}

bool SteadyDeadline::SurelyAhead() const {
#ifdef CLOCK_MONOTONIC_COARSE
  if (coarseLimitNs_ == INT64_MIN) return false;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return now.tv_sec * 1000000000 + now.tv_nsec < coarseLimitNs_;
#else
  return false;
#endif
}

}  // namespace velmora
