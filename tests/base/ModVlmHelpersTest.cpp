#include "base/modVlmHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

TEST(vlmUBound, UpperBoundOrMinusOne) {
  EXPECT_EQ(vlmUBound(std::string()), -1);
  EXPECT_EQ(vlmUBound(42), -1);
  EXPECT_EQ(vlmUBound(std::vector<std::string>{}), -1);
  EXPECT_EQ(vlmUBound(std::vector<int>{1, 2, 3, 4, 5}), 4);
  EXPECT_EQ(vlmUBound(std::vector<int>{1, 2, 3}, 0), -1);
  EXPECT_EQ(vlmUBound(std::vector<int>{1, 2, 3}, 2), -1);
  const std::vector<std::vector<int>> table(3, std::vector<int>(6));
  EXPECT_EQ(vlmUBound(table, 1), 2);
  EXPECT_EQ(vlmUBound(table, 2), 5);
  EXPECT_EQ(vlmUBound(table, 3), -1);
}

}  // namespace
}  // namespace velmora
