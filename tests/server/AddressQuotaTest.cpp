#include "AddressQuota.h"

#include <gtest/gtest.h>

namespace velmora::server {
namespace {

using namespace std::chrono_literals;

// An address may store its hour's worth at once, then what refills as time goes; each address
// has its own; what was given back may be taken again.
TEST(AddressQuota, EachAddressItsHoursWorth) {
  AddressQuota quota(3600);
  const auto start = AddressQuota::Clock::now();
  EXPECT_TRUE(quota.Take("10.0.0.1", 3000, start));
  EXPECT_FALSE(quota.Take("10.0.0.1", 601, start));
  EXPECT_TRUE(quota.Take("10.0.0.1", 600, start));
  EXPECT_FALSE(quota.Take("10.0.0.1", 1, start));
  EXPECT_TRUE(quota.Take("2001:db8::1", 3600, start));
  EXPECT_FALSE(quota.Take("10.0.0.2", 3601, start));
  EXPECT_TRUE(quota.Take("10.0.0.1", 10, start + 10s));
  EXPECT_FALSE(quota.Take("10.0.0.1", 1, start + 10s));
  quota.Give("10.0.0.1", 500);
  EXPECT_TRUE(quota.Take("10.0.0.1", 500, start + 10s));
  EXPECT_TRUE(quota.Take("10.0.0.1", 3600, start + 2h));
}

}  // namespace
}  // namespace velmora::server
