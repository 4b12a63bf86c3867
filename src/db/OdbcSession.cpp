/*
 * Runs SQL through the ODBC driver manager. Open rewrites the connection text for the driver,
 * allocates an environment and a connection handle, and connects; from then on the session owns
 * both handles. Each operation takes a fresh statement handle from NewStatement, runs it through
 * Run and frees it, except Query and TableNames, which pass their handle to an OdbcCursor.
 * AddErrors turns driver diagnostics into DbError entries, and inTransaction_ records whether
 * Transaction has switched autocommit off.
 */
#include "db/OdbcSession.h"

#include <sql.h>
#include <sqlext.h>

#include "base/TextCompare.h"
#include "db/JetError.h"
#include "db/OdbcCursor.h"

namespace velmora {
namespace {

// ADO's number for a failure the ODBC provider reports.
constexpr int32_t kProviderError = -2147467259;

bool NamesFile(const std::string& keyword) {
  for (const char* name : {"DBQ", "Database", "Data Source", "DefaultDir"}) {
    if (CompareText(keyword, name, TextCompareMode) == 0) return true;
  }
  return false;
}

// Only drive-rooted paths such as "C:\data\a.mdb" and UNC paths such as "\\server\share" count;
// "C:a.mdb" and "a.mdb" go to the driver unchanged.
bool IsWindowsPath(const std::string& value) {
  return (value.size() >= 3 && value[1] == ':' && value[2] == '\\') || value.starts_with("\\\\");
}

// The text for the driver manager: values that name files of the machine as host paths.
std::optional<std::string> DriverText(const ConnectionString& text, const PathMap& paths) {
  // For example, DBQ=C:\data\a.mdb is written with the mapped host path as its value, while
  // DSN=Sales is copied as it is; every value is quoted by ConnectionString::OdbcValue.
  std::string result;
  for (const auto& [keyword, value] : text.Pairs()) {
    std::string given = value;
    if (NamesFile(keyword) && IsWindowsPath(value)) {
      const std::optional<std::string> host = paths.ToHost(value);
      // If the map cannot place one path, the whole text fails, and Open reports it as an invalid
      // path.
      if (!host) return std::nullopt;
      given = *host;
    }
    result += keyword + "=" + ConnectionString::OdbcValue(given) + ";";
  }
  return result;
}

// The records the statement changed; -1 when the driver cannot tell.
int64_t RowsChanged(SQLHSTMT statement) {
  SQLLEN rows = -1;
  return SQL_SUCCEEDED(SQLRowCount(statement, &rows)) ? rows : -1;
}

}  // namespace

// Diagnostic records are numbered from 1 and read until SQLGetDiagRec stops succeeding, which
// happens past the last record. The SQLSTATE and native code are dropped, and each message is cut
// to the 1024-byte buffer. A handle with no records adds nothing, so callers supply their own
// fallback error.
void OdbcSession::AddErrors(short type, void* handle, std::vector<DbError>& errors) {
  for (SQLSMALLINT record = 1;; ++record) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[1024] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, record, state, &native, message, sizeof message,
                                     &length))) {
      return;
    }
    errors.push_back({kProviderError, reinterpret_cast<const char*>(message)});
  }
}

std::unique_ptr<OdbcSession> OdbcSession::Open(const ConnectionString& text, const PathMap& paths,
                                               std::vector<DbError>& errors) {
  const std::optional<std::string> driverText = DriverText(text, paths);
  if (!driverText) {
    errors.push_back(JetError::InvalidPath(text.Database()));
    return nullptr;
  }
  SQLHENV environment = SQL_NULL_HENV;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment))) {
    errors.push_back(JetError::NoProvider());
    return nullptr;
  }
  // The ODBC version has to be set on the environment before a connection handle is allocated from
  // it.
  SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLHDBC connection = SQL_NULL_HDBC;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection))) {
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    errors.push_back(JetError::NoProvider());
    return nullptr;
  }
  // The session is built before connecting so that every later return frees the environment:
  // returning nullptr destroys the session, whose destructor frees environment_ and, unless
  // connection_ is cleared below, the connection too.
  std::unique_ptr<OdbcSession> session(new OdbcSession(environment, connection));
  SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(kLoginSeconds),
                    0);
  SQLSetConnectAttr(connection, SQL_ATTR_CONNECTION_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(kQuerySeconds), 0);
  // SQLDriverConnect takes a writable buffer, hence the copy. With SQL_DRIVER_NOPROMPT and no
  // window, the driver shows no dialog; it fails instead when the text lacks something it needs.
  std::string in = *driverText;
  const SQLRETURN connected =
      SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(in.data()), SQL_NTS, nullptr,
                       0, nullptr, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(connected)) {
    AddErrors(SQL_HANDLE_DBC, connection, errors);
    if (errors.empty()) errors.push_back(JetError::NoProvider());
    // Never connected: nothing to disconnect.
    session->connection_ = nullptr;
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    return nullptr;
  }
  return session;
}

// A transaction that is still open is rolled back before disconnecting. Handles are freed child
// first; after a failed Open, connection_ is null and only the environment is freed.
OdbcSession::~OdbcSession() {
  if (connection_) {
    if (inTransaction_) SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK);
    SQLDisconnect(connection_);
    SQLFreeHandle(SQL_HANDLE_DBC, connection_);
  }
  SQLFreeHandle(SQL_HANDLE_ENV, environment_);
}

void* OdbcSession::NewStatement(std::vector<DbError>& errors) const {
  SQLHSTMT statement = SQL_NULL_HSTMT;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement))) {
    AddErrors(SQL_HANDLE_DBC, connection_, errors);
    return nullptr;
  }
  SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(kQuerySeconds), 0);
  return statement;
}

// The copy gives SQLExecDirect the writable buffer it takes, passed with an explicit length.
// SQL_SUCCEEDED also accepts SQL_SUCCESS_WITH_INFO, so a warning never fails a statement.
bool OdbcSession::Run(void* statement, const std::string& sql, std::vector<DbError>& errors) const {
  std::string text = sql;
  const SQLRETURN ran = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()),
                                      static_cast<SQLINTEGER>(text.size()));
  // No data is a statement that changed no record: no failure.
  if (SQL_SUCCEEDED(ran) || ran == SQL_NO_DATA) return true;
  AddErrors(SQL_HANDLE_STMT, statement, errors);
  if (errors.empty())
    errors.push_back({kProviderError, "The ODBC driver failed without a message."});
  return false;
}

// On success the statement handle belongs to the returned cursor; only the failure path frees it
// here.
std::unique_ptr<Cursor> OdbcSession::Query(const std::string& sql, std::vector<DbError>& errors) {
  void* statement = NewStatement(errors);
  if (!statement) return nullptr;
  if (!Run(statement, sql, errors)) {
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return nullptr;
  }
  return std::make_unique<OdbcCursor>(statement);
}

std::optional<int64_t> OdbcSession::Execute(const std::string& sql, std::vector<DbError>& errors) {
  void* statement = NewStatement(errors);
  if (!statement) return std::nullopt;
  const std::optional<int64_t> changed =
      Run(statement, sql, errors) ? std::optional(RowsChanged(statement)) : std::nullopt;
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return changed;
}

// ODBC has no first record of its own: every record the condition selects is set.
std::optional<int64_t> OdbcSession::UpdateFirst(const std::string& table, const std::string& field,
                                                const std::string& where, const std::string& value,
                                                std::vector<DbError>& errors) {
  void* statement = NewStatement(errors);
  if (!statement) return std::nullopt;
  SQLLEN length = static_cast<SQLLEN>(value.size());
  // The value goes in as input parameter 1, a char buffer typed SQL_LONGVARCHAR, so its content
  // never enters the SQL text; table, field and where are pasted in as given. Both value and
  // length must stay alive until Run returns.
  SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_LONGVARCHAR, value.size() + 1, 0,
                   const_cast<char*>(value.data()), length, &length);
  const std::optional<int64_t> changed =
      Run(statement, "UPDATE " + table + " SET " + field + " = ? WHERE " + where, errors)
          ? std::optional(RowsChanged(statement))
          : std::nullopt;
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return changed;
}

// Begin and BeginForWriting are handled alike. The check rejects a second Begin and an end with
// none open: Commit with inTransaction_ false makes begin and inTransaction_ both false, giving
// "No transaction is open.".
bool OdbcSession::Transaction(Step step, std::vector<DbError>& errors) {
  const bool begin = step == Step::Begin || step == Step::BeginForWriting;
  if (begin == inTransaction_) {
    errors.push_back(
        {kProviderError, begin ? "A transaction is already open." : "No transaction is open."});
    return false;
  }
  SQLRETURN done = SQL_SUCCESS;
  if (begin) {
    done = SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT,
                             reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  } else {
    // Autocommit is switched back on only after the commit or rollback succeeded; a failed
    // SQLEndTran leaves inTransaction_ true.
    done =
        SQLEndTran(SQL_HANDLE_DBC, connection_, step == Step::Commit ? SQL_COMMIT : SQL_ROLLBACK);
    if (SQL_SUCCEEDED(done)) {
      done = SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT,
                               reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    }
  }
  if (!SQL_SUCCEEDED(done)) {
    AddErrors(SQL_HANDLE_DBC, connection_, errors);
    return false;
  }
  inTransaction_ = begin;
  return true;
}

// Only the two names that Session documents are answered, each read from SQLGetInfo into a
// 256-byte buffer; any other name, or a failed call, gives "".
std::string OdbcSession::Property(std::string_view name) const {
  SQLUSMALLINT kind = 0;
  if (CompareText(name, "DBMS Name", TextCompareMode) == 0) {
    kind = SQL_DBMS_NAME;
  } else if (CompareText(name, "DBMS Version", TextCompareMode) == 0) {
    kind = SQL_DBMS_VER;
  } else {
    return "";
  }
  SQLCHAR value[256] = {};
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(connection_, kind, value, sizeof value, &length))) return "";
  return reinterpret_cast<const char*>(value);
}

// Tables of ODBC data sources are never links of ours.
std::optional<std::string> OdbcSession::LinkDatasource(const std::string& table,
                                                       std::vector<DbError>& errors) {
  void* statement = NewStatement(errors);
  if (!statement) return std::nullopt;
  std::string name = table;
  const SQLRETURN listed =
      SQLTables(statement, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(name.data()),
                static_cast<SQLSMALLINT>(name.size()), nullptr, 0);
  // One fetched row from SQLTables for that name, with no catalog, schema or type given, is enough
  // to call the table present; no row or a failed listing gives ItemNotFound.
  const bool found = SQL_SUCCEEDED(listed) && SQL_SUCCEEDED(SQLFetch(statement));
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  if (found) return "";
  errors.push_back(JetError::ItemNotFound());
  return std::nullopt;
}

std::vector<std::string> OdbcSession::TableNames(std::vector<DbError>& errors) {
  std::vector<std::string> names;
  void* statement = NewStatement(errors);
  if (!statement) return names;
  // Only tables and views are listed, which leaves out system tables.
  SQLCHAR types[] = "TABLE,VIEW";
  if (!SQL_SUCCEEDED(SQLTables(statement, nullptr, 0, nullptr, 0, nullptr, 0, types, SQL_NTS))) {
    AddErrors(SQL_HANDLE_STMT, statement, errors);
  } else {
    // The cursor takes over the statement handle, so this branch returns before the SQLFreeHandle
    // below. A NULL name becomes "", and a failed row ends the list with its error kept.
    OdbcCursor rows(statement);
    std::optional<DbError> error;
    // The name is the third column of the list.
    while (rows.Next(error)) names.push_back(rows.Value(2).value_or(""));
    if (error) errors.push_back(*error);
    return names;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return names;
}

}  // namespace velmora
