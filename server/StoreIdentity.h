#pragma once

#include <string>

#include "Index.h"

namespace velmora::server {

// Binds a store's files to its index, so that a start never takes the files of one store for
// files without a row in another index (a database not yet migrated into, a mistyped folder, an
// SQLite index left behind by `migrate`): a new store writes a random identity into its index
// and into ".store" beside its files, and every start checks that both say the same. A folder
// that holds other files and no store is never taken for a new store.
class StoreIdentity {
 public:
  // Inside the opening transaction; `sole` for a store without instances. Throws
  // std::runtime_error saying what is wrong and what to do.
  static void Check(Index& index, const std::string& folder, bool sole);
  // Marks an SQLite index whose rows `migrate` moved to a database server: no sole server
  // starts on it again.
  static void MarkMoved(Index& index);
  // The file beside the store's files that holds its identity.
  static std::string File(const std::string& folder);
};

}  // namespace velmora::server
