#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/Connection.h"
#include "db/Cursor.h"

namespace velmora {

// The records of a query, read forward only. Its failures are in the connection's error list.
class Recordset {
 public:
  enum State { Closed = 0, Opened = 1 };

  // On a connection that stays open after the recordset.
  bool Open(const std::string& sql, Connection& connection);
  // On a connection of its own, made from a connection string.
  bool Open(const std::string& sql, const std::string& connectionText, const PathMap& paths);
  void Close();

  int GetState() const { return cursor_ ? Opened : Closed; }
  bool Eof() const { return !cursor_ || eof_; }
  // Moves to the next record; false at the end and on a failure (then in Errors()).
  bool MoveNext();

  size_t FieldCount() const;
  const Cursor::Column& Field(size_t index) const;
  // The index of the field of that name, compared without regard to case.
  std::optional<size_t> FieldIndex(std::string_view name) const;
  // The value of a field of the current record as text; nothing for NULL or without a record.
  std::optional<std::string> Value(size_t index) const;

  // The errors of the last operation.
  const std::vector<DbError>& Errors() const;

 private:
  std::unique_ptr<Connection> own_;
  Connection* connection_ = nullptr;
  // The session outlives the cursor that reads from it.
  std::shared_ptr<Session> session_;
  std::unique_ptr<Cursor> cursor_;
  bool eof_ = true;
  std::vector<DbError> noErrors_;
};

}  // namespace velmora
