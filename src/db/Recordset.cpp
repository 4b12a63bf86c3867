/*
 * Reads a query's records forward through a cursor from a Connection's Session. Open always closes
 * first. The recordset keeps the session's shared pointer alongside the cursor and puts every
 * failure in the connection's error list, which MoveNext clears before each step.
 */
#include "db/Recordset.h"

#include "base/TextCompare.h"
#include "base/VbError.h"
#include "db/JetError.h"

namespace velmora {

bool Recordset::Open(const std::string& sql, Connection& connection) {
  Close();
  connection_ = &connection;
  Session* session = connection.Use();
  if (!session) return false;
  session_ = connection.Shared();
  cursor_ = session->Query(sql, connection.ErrorList());
  if (!cursor_) return false;
  // eof_ is cleared first because MoveNext refuses to move at Eof. The first MoveNext then loads
  // record one and clears the connection's errors.
  eof_ = false;
  MoveNext();
  // A query that fails on its first record (a damaged table, say) does not open.
  if (!connection.Errors().empty()) cursor_.reset();
  return GetState() == Opened;
}

bool Recordset::Open(const std::string& sql, const std::string& connectionText,
                     const PathMap& paths) {
  Close();
  own_ = std::make_unique<Connection>(paths);
  connection_ = own_.get();
  return own_->Open(connectionText) && Open(sql, *own_);
}

void Recordset::Close() {
  cursor_.reset();
  session_.reset();
  eof_ = true;
}

bool Recordset::MoveNext() {
  // Past the end, or when never opened, a move only adds NoCurrentRecord.
  if (Eof()) {
    if (connection_) connection_->ErrorList().push_back(JetError::NoCurrentRecord());
    return false;
  }
  std::optional<DbError> error;
  if (connection_) connection_->ClearErrors();
  eof_ = !cursor_->Next(error);
  if (error && connection_) connection_->ErrorList().push_back(*error);
  return !eof_;
}

size_t Recordset::FieldCount() const {
  return cursor_ ? cursor_->Columns().size() : 0;
}

const Cursor::Column& Recordset::Field(size_t index) const {
  if (index >= FieldCount()) {
    // Any index from FieldCount() on raises ItemNotFound as an ADODB.Fields error.
    throw VbError(JetError::ItemNotFound().number, JetError::ItemNotFound().description,
                  "ADODB.Fields");
  }
  return cursor_->Columns()[index];
}

std::optional<size_t> Recordset::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < FieldCount(); ++i) {
    if (CompareText(cursor_->Columns()[i].name, name, TextCompareMode) == 0) return i;
  }
  return std::nullopt;
}

std::optional<std::string> Recordset::Value(size_t index) const {
  if (!cursor_ || eof_) return std::nullopt;
  return cursor_->Value(index);
}

const std::vector<DbError>& Recordset::Errors() const {
  return connection_ ? connection_->Errors() : noErrors_;
}

}  // namespace velmora
