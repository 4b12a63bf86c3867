/*
 * Reads the rows of an ODBC statement handle, which it owns and frees when destroyed. The
 * constructor reads each column's name and auto-unique flag once. Next fetches a row and reads
 * every column through Read into row_, and Value answers from row_. Failures are reported as the
 * first diagnostic record that OdbcSession::AddErrors collects.
 */
#include "db/OdbcCursor.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>

#include "db/OdbcSession.h"

namespace velmora {
namespace {

// Only the first diagnostic is reported. When the driver left none, a fixed number and text are
// given, so the caller always has an error to show.
std::optional<DbError> FirstError(SQLHSTMT statement) {
  std::vector<DbError> errors;
  OdbcSession::AddErrors(SQL_HANDLE_STMT, statement, errors);
  if (errors.empty()) return DbError{-2147467259, "The ODBC driver failed without a message."};
  return errors.front();
}

}  // namespace

OdbcCursor::OdbcCursor(void* statement) : statement_(statement) {
  SQLSMALLINT count = 0;
  // A failed count counts as no columns, so rows are fetched but hold no values.
  if (!SQL_SUCCEEDED(SQLNumResultCols(statement_, &count))) count = 0;
  for (SQLUSMALLINT i = 1; i <= count; ++i) {
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0;
    // The buffer is zeroed first, so a failing call leaves an empty name. A name of 256 bytes or
    // more is cut by the driver.
    SQLColAttribute(statement_, i, SQL_DESC_NAME, name, sizeof name, &length, nullptr);
    SQLLEN unique = SQL_FALSE;
    // `unique` stays SQL_FALSE if the driver cannot say.
    SQLColAttribute(statement_, i, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr, &unique);
    columns_.push_back({reinterpret_cast<const char*>(name), unique == SQL_TRUE});
  }
}

OdbcCursor::~OdbcCursor() {
  SQLFreeHandle(SQL_HANDLE_STMT, statement_);
}

bool OdbcCursor::Next(std::optional<DbError>& error) {
  // Cleared first so that Value answers nothing after the end or a failure.
  row_.clear();
  const SQLRETURN fetched = SQLFetch(statement_);
  if (fetched == SQL_NO_DATA) return false;
  if (!SQL_SUCCEEDED(fetched)) {
    error = FirstError(statement_);
    return false;
  }
  // Columns are read in ascending order, as SQLGetData requires by default.
  row_.resize(columns_.size());
  for (size_t i = 0; i < columns_.size(); ++i) {
    // One unreadable column drops the whole row.
    if (!Read(static_cast<unsigned short>(i + 1), row_[i], error)) {
      row_.clear();
      return false;
    }
  }
  return true;
}

bool OdbcCursor::Read(unsigned short column, std::optional<std::string>& value,
                      std::optional<DbError>& error) {
  std::string text;
  char piece[4096];
  // A long value arrives in pieces of at most 4095 bytes. For a 10000-byte value the indicators
  // are 10000, then 5905 (both over the buffer, so 4095 bytes each), then 1810 with SQL_SUCCESS,
  // which gives 4095 + 4095 + 1810 = 10000.
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN got =
        SQLGetData(statement_, column, SQL_C_CHAR, piece, sizeof piece, &indicator);
    if (got == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(got)) {
      error = FirstError(statement_);
      return false;
    }
    if (indicator == SQL_NULL_DATA) {
      value.reset();
      return true;
    }
    // A piece that did not fit fills the buffer but for its closing zero.
    const bool more = got == SQL_SUCCESS_WITH_INFO &&
                      (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof piece));
    // A driver that tells no length without saying so still ends the piece with a zero.
    const size_t length = more ? sizeof piece - 1
                          : indicator < 0
                              ? std::strlen(piece)
                              : std::min(static_cast<size_t>(indicator), sizeof piece - 1);
    text.append(piece, length);
    // Stops fetching once the limit is reached; the rest of the value stays unread.
    if (!more || text.size() >= OdbcSession::kMaxValueBytes) break;
  }
  // The last piece can pass the limit by up to 4094 bytes, so the text is cut back to exactly
  // kMaxValueBytes.
  if (text.size() > OdbcSession::kMaxValueBytes) text.resize(OdbcSession::kMaxValueBytes);
  value = std::move(text);
  return true;
}

std::optional<std::string> OdbcCursor::Value(size_t column) const {
  // Before the first Next, after the end, or past the last column this answers nothing, the same
  // as NULL.
  if (column >= row_.size()) return std::nullopt;
  return row_[column];
}

}  // namespace velmora
