#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace velmora::server {

// Moves a data folder's SQLite index into PostgreSQL, for instances on several hosts: the
// submissions, the customers' data paths, the hotline's accounts and the counters. The files
// stay in the data folder, which the instances share. Sessions and login counts are not moved:
// the hotline logs in anew. Run with every server of the store stopped.
class IndexMigration {
 public:
  // The number of submissions moved. Throws std::runtime_error when the index cannot be read,
  // the database cannot be written, or the database holds submissions already (nothing is then
  // written).
  static int64_t Run(const std::string& dataFolder, const std::string& database);
};

}  // namespace velmora::server
