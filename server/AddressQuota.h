#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace velmora::server {

// How many bytes one client address may have stored per hour: each address has a bucket of
// that size that refills evenly over the hour. Safe to use from several threads.
class AddressQuota {
 public:
  using Clock = std::chrono::steady_clock;

  explicit AddressQuota(uint64_t bytesPerHour) : perHour_(bytesPerHour) {}

  // Takes `bytes` from the address's bucket when they are there; false (nothing taken) else.
  bool Take(const std::string& address, uint64_t bytes, Clock::time_point now = Clock::now());
  // Gives back bytes taken for what was not stored after all.
  void Give(const std::string& address, uint64_t bytes);

 private:
  struct Bucket {
    double bytes;
    Clock::time_point filled;
  };
  double Refill(Bucket& bucket, Clock::time_point now) const;
  void Forget(Clock::time_point now);

  const uint64_t perHour_;
  std::mutex mutex_;
  std::map<std::string, Bucket> buckets_;
};

}  // namespace velmora::server
