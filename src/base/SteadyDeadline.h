#pragma once

#include <cstdint>

namespace velmora {

// A deadline in milliseconds of SteadyMilliseconds() that can tell cheaply that it is still
// ahead. Reading the steady clock costs as much as handling a 1 KiB download chunk; the coarse
// clock, which lags it by a scheduler tick or two, costs a tenth of that. Only when the
// coarse clock comes near the deadline does the steady clock have to decide.
class SteadyDeadline {
 public:
  // A deadline that is never surely ahead: every check reads the owner's clock.
  SteadyDeadline() = default;
  // Passed once SteadyMilliseconds() is greater than `lastMillisecond`.
  explicit SteadyDeadline(int64_t lastMillisecond);

  bool SurelyAhead() const;

 private:
  int64_t coarseLimitNs_ = INT64_MIN;
};

}  // namespace velmora
