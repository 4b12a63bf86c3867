/*
 * Counts shared bytes against a fixed limit with a compare-and-swap loop; each Share holds a
 * multiple of its step that it grows, shrinks or returns.
 */
#include "ByteBudget.h"

namespace velmora::server {

bool ByteBudget::Take(uint64_t bytes) {
  uint64_t used = used_.load();
  do {
    if (bytes > limit_ || used > limit_ - bytes) return false;
  } while (!used_.compare_exchange_weak(used, used + bytes));
  return true;
}

bool ByteBudget::Share::Reserve(uint64_t bytes, uint64_t step) {
  if (bytes <= bytes_) return true;
  // Rounds the shortfall up to the step: a share holding 0 that asks for 100 in steps of 64 takes
  // 128.
  const uint64_t wanted = (bytes - bytes_ + step - 1) / step * step;
  if (budget_ && !budget_->Take(wanted)) return false;
  bytes_ += wanted;
  return true;
}

void ByteBudget::Share::ShrinkTo(uint64_t bytes, uint64_t step) {
  const uint64_t kept = (bytes + step - 1) / step * step;
  if (kept >= bytes_) return;
  if (budget_) budget_->Give(bytes_ - kept);
  bytes_ = kept;
}

void ByteBudget::Share::Release() {
  if (budget_ && bytes_) budget_->Give(bytes_);
  bytes_ = 0;
}

}  // namespace velmora::server
