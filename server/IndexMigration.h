#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora::server {

// Moves a data folder's SQLite index into PostgreSQL, for instances on several hosts: the
// submissions, the customers' data paths, the hotline's accounts and the counters. The files
// stay in the data folder, which the instances share. Sessions and login counts are not moved:
// the hotline logs in anew. It owns the store while it runs (no server may) and removes
// nothing: rows whose file is missing are moved and named.
class IndexMigration {
 public:
  struct Moved {
    int64_t submissions = 0;
    std::vector<std::string> missingFiles;  // "submission N: FILE"
  };
  // What was moved. Throws StoreLock::Refused while a server owns the store, and
  // std::runtime_error when the index cannot be read, the database cannot be written, or the
  // database holds submissions already (nothing is then written).
  static Moved Run(const std::string& dataFolder, const std::string& database);
};

}  // namespace velmora::server
