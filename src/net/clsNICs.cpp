/*
 * Builds the list of network interfaces once, one clsNIC per row of the host's adapter table, and
 * gives 1-based access to it.
 */
#include "net/clsNICs.h"

#include "base/Guard.h"
#include "base/Subscript.h"

namespace velmora {

clsNICs::clsNICs(const HostAdapters& adapters) {
  Guard guard("qdxNICs", "Class_Initialize", this);
  guard.Do([&] {
    const auto table = adapters.Table();
    // An unreadable table leaves the list empty, so Count() returns 0.
    if (!table) return;
    for (const AdapterRow& row : *table) {
      clsNIC nic;
      nic.INIT(row);
      items_.push_back(std::move(nic));
    }
  });
}

clsNIC& clsNICs::Item(int32_t index) {
  // Converts the caller's 1-based index to the vector's 0-based one.
  return Subscript(items_, index - 1);
}

}  // namespace velmora
