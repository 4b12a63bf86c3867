#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/Cursor.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velmora {

// The rows of a prepared SQLite query. Values of a column declared as a date or time are read
// as dates whether the row holds a Jet day serial or ISO text, and given as ISO text.
class SqliteCursor : public Cursor {
 public:
  // How a failure of the database library becomes an error of the connection.
  using ErrorOf = std::function<DbError(int code)>;

  // Takes over the prepared statement.
  SqliteCursor(sqlite3_stmt* statement, ErrorOf errorOf);
  ~SqliteCursor() override;
  SqliteCursor(const SqliteCursor&) = delete;
  SqliteCursor& operator=(const SqliteCursor&) = delete;

  const std::vector<Column>& Columns() const override;
  bool Next(std::optional<DbError>& error) override;
  std::optional<std::string> Value(size_t column) const override;

 private:
  bool IsAutoIncrement(int column) const;

 public:
  // Whether the column of the table is an AutoNumber: declared AUTOINCREMENT, or the table's
  // only key column of type INTEGER (SQLite numbers it as Jet does its counters). The column
  // "rowid" names the table's key column, when it has one of its own.
  static bool IsAutoNumber(sqlite3* handle, const char* schema, const char* table,
                           const char* column);

 private:
  sqlite3_stmt* statement_;
  ErrorOf errorOf_;
  // Which columns are keys the database assigns takes a look into the schema per column: it is
  // found out when first asked for.
  mutable std::vector<Column> columns_;
  mutable bool keysKnown_ = false;
  std::vector<bool> dates_;
  bool row_ = false;
};

}  // namespace velmora
