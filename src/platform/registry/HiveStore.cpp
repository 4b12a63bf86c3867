#include "platform/registry/HiveStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/host/HostMemory.h"

namespace velmora {
namespace {

// Most hives are small: their first block is too. Blocks then double with what the hive
// holds, up to a limit that keeps the last block's unused part small.
constexpr size_t kFirstBlock = size_t{16} << 10;
constexpr size_t kLargestBlock = size_t{64} << 20;

size_t RoundUp(size_t value, size_t unit) {
  return (value + unit - 1) / unit * unit;
}

}  // namespace

HiveStore::~HiveStore() {
  for (void* block : blocks_) std::free(block);
}

void HiveStore::NewBlock(size_t atLeast) {
  size_t size = std::max({kFirstBlock, atLeast, std::min(reserved_, kLargestBlock)});
  blocks_.reserve(blocks_.size() + 1);
  void* block = nullptr;
  if (size >= HostMemory::kHugePageBytes) {
    size = RoundUp(size, HostMemory::kHugePageBytes);
    block = std::aligned_alloc(HostMemory::kHugePageBytes, size);
    if (block) HostMemory::PreferHugePages(block, size);
  } else {
    block = std::malloc(size);
  }
  if (!block) throw std::bad_alloc();
  blocks_.push_back(block);
  next_ = static_cast<char*>(block);
  left_ = size;
  reserved_ += size;
}

void* HiveStore::Allocate(size_t bytes, size_t alignment) {
  const auto padding = [&] {
    return (alignment - reinterpret_cast<uintptr_t>(next_) % alignment) % alignment;
  };
  if (!next_ || padding() + bytes > left_) NewBlock(bytes + alignment);
  const size_t skip = padding();
  char* start = next_ + skip;
  next_ = start + bytes;
  left_ -= skip + bytes;
  return start;
}

std::u16string_view HiveStore::Keep(std::u16string_view units) {
  return KeepCopy(units);
}

std::string_view HiveStore::Keep(std::string_view bytes) {
  return KeepCopy(bytes);
}

}  // namespace velmora
