/*
 * Checks NumberFlag parsing against a table of texts: whole numbers within the bounds parse, while
 * signs, spaces, trailing text, overflow and out-of-range values give no value. A flag built with
 * a fourth argument of true also takes binary unit suffixes, and Problem's message names the flag.
 */
#include "NumberFlag.h"

#include <gtest/gtest.h>

namespace velmora::server {
namespace {

// A value is a whole number within its range, with a unit only where bytes are counted.
TEST(NumberFlag, TakesWholeNumbersInRangeOnly) {
  const NumberFlag workers{"--workers", 1, 1024};
  // The upper bound 1 << 30 is exactly 1GiB, so "1GiB" passes and "2GiB" fails; "2KiB" giving 2048
  // shows a unit counts 1024 per step.
  const NumberFlag bytes{"--max-file-bytes", 1, 1ull << 30, true};
  const struct {
    const NumberFlag& flag;
    const char* text;
    std::optional<uint64_t> value;
  } cases[] = {
      {workers, "64", 64},
      {workers, "1", 1},
      {workers, "1024", 1024},
      {workers, "0", std::nullopt},
      {workers, "1025", std::nullopt},
      {workers, "abc", std::nullopt},
      {workers, "", std::nullopt},
      {workers, "4x", std::nullopt},
      {workers, " 4", std::nullopt},
      {workers, "-1", std::nullopt},
      {workers, "+4", std::nullopt},
      {workers, "4KiB", std::nullopt},
      {workers, "99999999999999999999999", std::nullopt},
      {bytes, "64MiB", 64ull << 20},
      {bytes, "1GiB", 1ull << 30},
      {bytes, "2KiB", 2048},
      {bytes, "67108864", 64ull << 20},
      {bytes, "64MB", std::nullopt},
      {bytes, "64 MiB", std::nullopt},
      {bytes, "MiB", std::nullopt},
      {bytes, "2GiB", std::nullopt},
      {bytes, "0", std::nullopt},
      {bytes, "17179869184TiB", std::nullopt},
  };
  // Streaming c.text names the failing input, since the table rows carry no names of their own.
  for (const auto& c : cases) EXPECT_EQ(c.flag.Parse(c.text), c.value) << c.text;
  EXPECT_NE(workers.Problem("abc").find("--workers"), std::string::npos);
}

}  // namespace
}  // namespace velmora::server
