#include "platform/host/HostMemory.h"

#include <sys/mman.h>

namespace velmora {

void HostMemory::PreferHugePages(void* start, size_t bytes) {
  // Hosts without transparent huge pages answer EINVAL: the block works all the same.
  madvise(start, bytes, MADV_HUGEPAGE);
}

}  // namespace velmora
