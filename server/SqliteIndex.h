#pragma once

#include "Index.h"

struct sqlite3;

namespace velmora::server {

// The index in submissions.db of the data folder, in write-ahead mode with full syncs: each
// commit is on the disk when it returns.
class SqliteIndex : public Index {
 public:
  // Throws std::runtime_error when the file cannot be opened.
  explicit SqliteIndex(const std::string& dataFolder);
  ~SqliteIndex() override;

  Dialect Kind() const override { return Dialect::SQLite; }
  std::unique_ptr<Query> Prepare(const std::string& sql) override;
  void Execute(const std::string& sql) override;
  void Begin() override { Execute("BEGIN IMMEDIATE"); }
  void Rollback() noexcept override;

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace velmora::server
