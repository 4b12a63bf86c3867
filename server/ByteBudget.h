#pragma once

#include <atomic>
#include <cstdint>

namespace velmora::server {

// A number of bytes that all connections draw from together (memory held for request data,
// room on the disk for spooled values). Safe to use from several threads.
class ByteBudget {
 public:
  explicit ByteBudget(uint64_t limit) : limit_(limit) {}
  ByteBudget(const ByteBudget&) = delete;
  ByteBudget& operator=(const ByteBudget&) = delete;

  // Takes `bytes` when they fit, else nothing; true when taken.
  bool Take(uint64_t bytes);
  void Give(uint64_t bytes) { used_.fetch_sub(bytes); }
  uint64_t Used() const { return used_.load(); }
  uint64_t Limit() const { return limit_; }

  // Bytes taken by one holder, given back when it ends.
  class Share {
   public:
    explicit Share(ByteBudget* budget = nullptr) : budget_(budget) {}
    ~Share() { Release(); }
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

    // Grows the share to at least `bytes` in steps of `step`; false when the budget is spent
    // (the share stays as it was). Without a budget every size fits.
    bool Reserve(uint64_t bytes, uint64_t step);
    // Gives back what lies beyond `bytes`, rounded up to `step`.
    void ShrinkTo(uint64_t bytes, uint64_t step);
    void Release();
    uint64_t Bytes() const { return bytes_; }

   private:
    ByteBudget* budget_;
    uint64_t bytes_ = 0;
  };

 private:
  const uint64_t limit_;
  std::atomic<uint64_t> used_{0};
};

}  // namespace velmora::server
