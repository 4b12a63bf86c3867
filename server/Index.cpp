/*
 * Opens the index in SQLite in the data folder when no database address is given, and in
 * PostgreSQL otherwise, and runs the schema for that dialect when it is not empty.
 */
#include "Index.h"

#include "PostgresIndex.h"
#include "SqliteIndex.h"

namespace velmora::server {

// Instances that start together make the schema one after the other.
std::unique_ptr<Index> Index::Open(const Where& where, const std::string& sqliteSchema,
                                   const std::string& postgresSchema) {
  if (where.database.empty()) {
    auto index = std::make_unique<SqliteIndex>(where.dataFolder);
    if (!sqliteSchema.empty()) index->Execute(sqliteSchema);
    return index;
  }
  auto index = std::make_unique<PostgresIndex>(where.database);
  if (!postgresSchema.empty()) {
    // The schema runs in one transaction under a transaction-scoped advisory lock, so a second
    // instance waits at the lock. The lock is released when the first instance commits or rolls
    // back.
    index->Begin();
    try {
      index->Execute("SELECT pg_advisory_xact_lock(7303)");
      index->Execute(postgresSchema);
      index->Commit();
    } catch (...) {
      index->Rollback();
      throw;
    }
  }
  return index;
}

}  // namespace velmora::server
