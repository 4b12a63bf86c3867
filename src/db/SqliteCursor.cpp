/*
 * Reads the rows of a prepared SQLite statement as text. The constructor records each column's
 * name and whether its declared type marks a date. Next steps the statement, and Value converts
 * the current row's value by its storage class. Whether a column is a key SQLite assigns is looked
 * up only on the first call to Columns(), then kept.
 */
#include "db/SqliteCursor.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdio>

#include "db/DateValue.h"

namespace velmora {
namespace {

// Any declared type containing DATE or TIME in any case counts, so "datetime" and "TIMESTAMP" do.
// A column with no declared type, such as an expression, gives null and does not count.
bool DeclaredAsDate(const char* declared) {
  if (!declared) return false;
  std::string upper;
  for (const char* c = declared; *c; ++c) upper += static_cast<char>(std::toupper(*c));
  return upper.find("DATE") != std::string::npos || upper.find("TIME") != std::string::npos;
}

// Gives fifteen significant digits: 0.1 gives "0.1" and 1e20 gives "1e+20".
std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

}  // namespace

SqliteCursor::SqliteCursor(sqlite3_stmt* statement, ErrorOf errorOf)
    : statement_(statement), errorOf_(std::move(errorOf)) {
  const int count = sqlite3_column_count(statement_);
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(statement_, i);
    columns_.push_back({name ? name : "", false});
    dates_.push_back(DeclaredAsDate(sqlite3_column_decltype(statement_, i)));
  }
}

const std::vector<Cursor::Column>& SqliteCursor::Columns() const {
  if (!keysKnown_) {
    for (size_t i = 0; i < columns_.size(); ++i) {
      columns_[i].autoIncrement = IsAutoIncrement(static_cast<int>(i));
    }
    keysKnown_ = true;
  }
  return columns_;
}

SqliteCursor::~SqliteCursor() {
  sqlite3_finalize(statement_);
}

bool SqliteCursor::Next(std::optional<DbError>& error) {
  const int step = sqlite3_step(statement_);
  // SQLITE_DONE ends the rows without an error; any other result is turned into an error by
  // errorOf_.
  row_ = step == SQLITE_ROW;
  if (!row_ && step != SQLITE_DONE) error = errorOf_(step);
  return row_;
}

std::optional<std::string> SqliteCursor::Value(size_t column) const {
  const int i = static_cast<int>(column);
  // There is no value before the first row, past the last row, or for an out-of-range column.
  if (!row_ || column >= columns_.size()) return std::nullopt;
  switch (sqlite3_column_type(statement_, i)) {
    case SQLITE_NULL:
      return std::nullopt;
    case SQLITE_INTEGER:
      // A whole number in a date column is taken as a day serial and converted the same way as a
      // fractional one.
      if (dates_[column])
        return DateValue::Text(static_cast<double>(sqlite3_column_int64(statement_, i)));
      return std::to_string(sqlite3_column_int64(statement_, i));
    case SQLITE_FLOAT:
      if (dates_[column]) return DateValue::Text(sqlite3_column_double(statement_, i));
      return NumberText(sqlite3_column_double(statement_, i));
    default: {
      // Text and blobs are copied by their byte count, which is read after the pointer. A
      // zero-length blob gives a null pointer, hence "".
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, i));
      return std::string(bytes ? bytes : "",
                         static_cast<size_t>(sqlite3_column_bytes(statement_, i)));
    }
  }
}

// A column is the database's own key when it is its table's only key column and an integer
// (SQLite then assigns it), with or without AUTOINCREMENT.
bool SqliteCursor::IsAutoIncrement(int column) const {
  const char* schema = sqlite3_column_database_name(statement_, column);
  const char* table = sqlite3_column_table_name(statement_, column);
  const char* origin = sqlite3_column_origin_name(statement_, column);
  // An expression column has no table of origin, so it is never a key SQLite assigns.
  if (!schema || !table || !origin) return false;
  return IsAutoNumber(sqlite3_db_handle(statement_), schema, table, origin);
}

bool SqliteCursor::IsAutoNumber(sqlite3* handle, const char* schema, const char* table,
                                const char* column) {
  const char* type = nullptr;
  int notNull = 0;
  int key = 0;
  int autoIncrement = 0;
  if (sqlite3_table_column_metadata(handle, schema, table, column, &type, nullptr, &notNull, &key,
                                    &autoIncrement) != SQLITE_OK) {
    return false;
  }
  if (autoIncrement) return true;
  // Without AUTOINCREMENT, the column must be in the key and declared exactly INTEGER in any case;
  // "INT" or "BIGINT" does not count. The count of key columns then rules out composite keys:
  // PRIMARY KEY (a, b) gives 2.
  if (!key || !type || sqlite3_stricmp(type, "INTEGER") != 0) return false;
  sqlite3_stmt* keys = nullptr;
  const std::string sql = "SELECT count(*) FROM pragma_table_info(?1, ?2) WHERE pk > 0";
  if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &keys, nullptr) != SQLITE_OK) return false;
  sqlite3_bind_text(keys, 1, table, -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(keys, 2, schema, -1, SQLITE_TRANSIENT);
  const bool single = sqlite3_step(keys) == SQLITE_ROW && sqlite3_column_int(keys, 0) == 1;
  sqlite3_finalize(keys);
  return single;
}

}  // namespace velmora
