/*
 * Keeps a bucket of bytes for each client address. Take refills that address's bucket for the time
 * passed, then takes the bytes or refuses them. Give returns bytes, but never above the hourly
 * size. Every public call holds one mutex, and Forget drops full buckets once many addresses are
 * kept.
 */
#include "AddressQuota.h"

#include <algorithm>
#include <iterator>

namespace velmora::server {
namespace {

// Past this many addresses, those whose bucket is full again are forgotten.
constexpr size_t kKeptAddresses = 10000;

}  // namespace

double AddressQuota::Refill(Bucket& bucket, Clock::time_point now) const {
  // Refill is linear: with perHour_ at 3600, a bucket at 0 that was filled 30 minutes ago comes
  // back to 1800, and a span of negative length adds nothing.
  const double hours = std::chrono::duration<double, std::ratio<3600>>(now - bucket.filled).count();
  bucket.bytes =
      std::min<double>(static_cast<double>(perHour_),
                       bucket.bytes + std::max(0.0, hours) * static_cast<double>(perHour_));
  bucket.filled = std::max(bucket.filled, now);
  return bucket.bytes;
}

void AddressQuota::Forget(Clock::time_point now) {
  if (buckets_.size() < kKeptAddresses) return;
  for (auto entry = buckets_.begin(); entry != buckets_.end();) {
    const bool full = Refill(entry->second, now) >= static_cast<double>(perHour_);
    entry = full ? buckets_.erase(entry) : std::next(entry);
  }
}

bool AddressQuota::Take(const std::string& address, uint64_t bytes, Clock::time_point now) {
  const std::lock_guard lock(mutex_);
  Forget(now);
  auto [bucket, added] = buckets_.try_emplace(address, Bucket{static_cast<double>(perHour_), now});
  if (Refill(bucket->second, now) < static_cast<double>(bytes)) {
    // A new address that cannot pay is removed again, so refused requests leave no entry behind.
    if (added) buckets_.erase(bucket);
    return false;
  }
  bucket->second.bytes -= static_cast<double>(bytes);
  return true;
}

void AddressQuota::Give(const std::string& address, uint64_t bytes) {
  const std::lock_guard lock(mutex_);
  const auto bucket = buckets_.find(address);
  if (bucket == buckets_.end()) return;
  bucket->second.bytes = std::min<double>(static_cast<double>(perHour_),
                                          bucket->second.bytes + static_cast<double>(bytes));
}

}  // namespace velmora::server
