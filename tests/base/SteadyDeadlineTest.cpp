#include "base/SteadyDeadline.h"

#include <gtest/gtest.h>

#include "base/SteadyClock.h"

namespace velmora {
namespace {

// Surely ahead only while the deadline is ahead by more than the coarse clock can lag; never
// once the steady clock has passed it, and never without a deadline.
TEST(SteadyDeadline, IsSurelyAheadOnlyWhileItIsFar) {
  const int64_t now = SteadyMilliseconds();
  const struct {
    int64_t lastMillisecond;
    bool surelyAhead;
  } cases[] = {{now + 3600000, true}, {now + 1, false}, {now, false}, {now - 1, false}, {0, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(SteadyDeadline(c.lastMillisecond).SurelyAhead(), c.surelyAhead)
        << c.lastMillisecond - now;
  }
  EXPECT_FALSE(SteadyDeadline().SurelyAhead());
}

}  // namespace
}  // namespace velmora
