#pragma once

#include <cstdint>
#include <string>

#include "Index.h"

namespace velmora::server {

// Binds a store's files to its index, so that a start never takes the files of one store for
// files without a row in another index (a database not yet migrated into, a mistyped folder, an
// SQLite index left behind by `migrate`): a new store writes a random identity into its index
// and, once that is committed, into ".store" beside its files; every start checks that both say
// the same. Where the file is missing, the folder must show that it is the index's own: some of
// the newest rows' files are there, or, for an index without rows, nothing but the store's own.
class StoreIdentity {
 public:
  // Inside the opening transaction. Throws std::runtime_error saying what is wrong and what to
  // do; else the identity that `Keep` writes beside the files once the transaction committed.
  static int64_t Check(Index& index, const std::string& folder);
  // Writes the identity beside the files (where it was missing); throws when it cannot.
  static void Keep(const std::string& folder, int64_t identity);
  // Marks an SQLite index whose rows `migrate` moved to a database server, and takes the mark
  // back when the move failed after all: no server starts on a moved index again.
  static void MarkMoved(Index& index);
  static void UnmarkMoved(Index& index) noexcept;
  // The file beside the store's files that holds its identity.
  static std::string File(const std::string& folder);
};

}  // namespace velmora::server
