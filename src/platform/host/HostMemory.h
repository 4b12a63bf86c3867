#pragma once

#include <cstddef>

namespace velmora {

// What the program asks of the host's memory management.
class HostMemory {
 public:
  // Asks that a large block be backed by huge pages where the host has them: one page fault
  // instead of 512 when the block is first written. Only a hint; nothing when not available.
  static void PreferHugePages(void* start, size_t bytes);
  // The size of such a page, to which blocks that want them are aligned.
  static constexpr size_t kHugePageBytes = size_t{2} << 20;
};

}  // namespace velmora
