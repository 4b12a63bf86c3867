#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/Cursor.h"
#include "db/DbError.h"

namespace velmora {

// One open connection of a provider. Every operation adds its failures to `errors`.
class Session {
 public:
  enum class Step { Begin, BeginForWriting, Commit, Rollback };

  virtual ~Session() = default;

  // The rows of a query; nothing when it cannot run.
  virtual std::unique_ptr<Cursor> Query(const std::string& sql, std::vector<DbError>& errors) = 0;
  // Runs a statement; the number of records it changed (-1 for a statement that changes none by
  // its kind), nothing when it failed.
  virtual std::optional<int64_t> Execute(const std::string& sql, std::vector<DbError>& errors) = 0;
  // Sets the field of the first record the condition selects to `value`, given as a parameter
  // so that a value of any length and content is stored as it is.
  virtual std::optional<int64_t> UpdateFirst(const std::string& table, const std::string& field,
                                             const std::string& where, const std::string& value,
                                             std::vector<DbError>& errors) = 0;
  virtual bool Transaction(Step step, std::vector<DbError>& errors) = 0;
  // A property of the connection ("DBMS Name", "DBMS Version"); "" when unknown.
  virtual std::string Property(std::string_view name) const = 0;
  // The source a linked table points to, "" for a table of the database itself; nothing when
  // the database has no table of that name.
  virtual std::optional<std::string> LinkDatasource(const std::string& table,
                                                    std::vector<DbError>& errors) = 0;
  // The tables of the database, its links among them, without system tables.
  virtual std::vector<std::string> TableNames(std::vector<DbError>& errors) = 0;
};

}  // namespace velmora
