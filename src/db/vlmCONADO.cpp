/*
 * Builds Access-style SQL text from field lists, tables and conditions, runs it on connection_,
 * and reports each database error to modErrorService under this class's name. SQLExecute and
 * OpenRS clear the connection's errors before each statement, so ReportErrors sees only the errors
 * of that call. Results come back as TAB- and CR-separated text, as per-column arrays or as single
 * values. ConnectionString must be set first: it opens the connection and, from the DBMS
 * properties, chooses how RecInsertSQL finds a new record's ID.
 */
#include "db/vlmCONADO.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <regex>

#include "base/TextCompare.h"
#include "base/Trim.h"
#include "base/VbError.h"
#include "base/modErrorService.h"
#include "db/ConnectionString.h"
#include "db/SqlArgument.h"

namespace velmora {
namespace {

constexpr const char* kClass = "vlmCONADO";
constexpr const char* kIdentityQuery = "SELECT @@IDENTITY AS MyIdentity";

// The line number and last DLL error are always passed as zero.
void Report(int32_t number, std::string description, std::string source, std::string procedure,
            std::string extra) {
  int32_t line = 0;
  int32_t lastDllError = 0;
  std::string component = kClass;
  modErrorService::ReportError(number, description, line, lastDllError, source, component,
                               procedure, extra);
}

// A list of the update: separated by TAB when it holds one, else by "|", else by blanks.
std::vector<std::string> SplitList(const std::string& list) {
  // The first separator found in this order wins. For example, "a|b c" splits into "a" and "b c".
  // Adjacent separators give empty items, and an empty list gives one empty item.
  const char separator = list.find('\t') != std::string::npos  ? '\t'
                         : list.find('|') != std::string::npos ? '|'
                                                               : ' ';
  std::vector<std::string> items;
  size_t start = 0;
  for (size_t at = list.find(separator); at != std::string::npos;
       at = list.find(separator, start)) {
    items.push_back(list.substr(start, at - start));
    start = at + 1;
  }
  items.push_back(list.substr(start));
  return items;
}

bool IsPositiveNumber(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The whole text must parse: "12" is true, while "0", "12x" and "" are false.
  return !text.empty() && end && *end == '\0' && value > 0;
}

}  // namespace

std::string vlmCONADO::BuildSQLArgument(const std::string& Text) {
  return velmora::BuildSQLArgument(Text);
}

std::string vlmCONADO::Literal(const std::string& value) {
  // Only plain decimals like "-3" or "12.5" stay bare, and "null" in any case becomes the keyword
  // NULL. Anything else, including "1e5" or "+3", is quoted after passing through
  // BuildSQLArgument.
  static const std::regex number("-?[0-9]+(\\.[0-9]+)?");
  if (std::regex_match(value, number)) return value;
  if (CompareText(value, "NULL", TextCompareMode) == 0) return "NULL";
  return "'" + BuildSQLArgument(value) + "'";
}

bool vlmCONADO::ReportErrors(const std::string& context, const std::string& procedure,
                             const std::string& statement) const {
  for (const DbError& error : connection_.Errors()) {
    Report(error.number, error.description, "ADO-Connection [" + context + "]", procedure,
           statement);
  }
  // True when the call just made left any error; each error has already been reported above.
  return !connection_.Errors().empty();
}

void vlmCONADO::ConnectionString(const std::string& text) {
  // An open connection is closed when the text is cleared or changes; the same text keeps it open.
  if (text.empty() || (connection_.IsOpen() && connection_.Text() != text)) connection_.Close();
  text_ = text;
  if (text.empty() || connection_.IsOpen()) return;
  if (!connection_.Open(text)) {
    // The text may hold a password: the log gets it masked.
    const auto parsed = velmora::ConnectionString::Parse(text);
    const std::string shown = parsed ? parsed->Masked() : "(unreadable connection string)";
    // The first error is reported alone under "ADO=>OPEN DB", then every error is reported again,
    // the first included.
    const DbError first = connection_.Errors().empty() ? DbError{} : connection_.Errors().front();
    Report(first.number, first.description, "ADO=>OPEN DB", "ConnectionString", shown);
    ReportErrors("OPEN DB", "ConnectionString", shown);
    return;
  }
  const std::string name = connection_.Property("DBMS Name");
  if (CompareText(name, "ACCESS", TextCompareMode) == 0 ||
      CompareText(name, "MS Jet", TextCompareMode) == 0) {
    databaseType_ = 1;
    // SqliteSession reports "04.00.0000", which strtod reads as 4, so identityMode_ keeps its
    // value. Only a version below 4 forces the MAX lookup of RecInsertSQL.
    if (std::strtod(connection_.Property("DBMS Version").c_str(), nullptr) < 4) identityMode_ = 1;
  } else {
    databaseType_ = 2;
    identityMode_ = -1;
  }
}

bool vlmCONADO::SQLExecute(const std::string& SQL, int64_t& RecordsAffected) {
  if (SQL.empty()) return false;
  // A failed statement is run once more. Each failed attempt is reported, and true means both
  // attempts failed.
  for (int attempt = 0; attempt < 2; ++attempt) {
    connection_.ClearErrors();
    const std::optional<int64_t> changed = connection_.Execute(SQL);
    if (connection_.Errors().empty()) {
      // A caller passing -1 asks for no count, and -1 stays; RecInsertSQL relies on this.
      if (RecordsAffected != -1) RecordsAffected = changed.value_or(0);
      return false;
    }
    ReportErrors("Execute SQL", "IPDNCON_SQLExecute", SQL);
  }
  return true;
}

bool vlmCONADO::RecUpdate(const std::string& Fields, const std::string& Values,
                          const std::string& Table, const std::string& Where, bool Immediate,
                          int64_t& RecordsAffected) {
  const std::vector<std::string> fields = SplitList(Fields);
  const std::vector<std::string> values = SplitList(Values);
  // Pairs that do not match up would write values into the wrong fields.
  if (fields.size() != values.size()) {
    Report(5,
           "The update names " + std::to_string(fields.size()) + " fields and " +
               std::to_string(values.size()) + " values",
           "ADO-Connection [Execute SQL]", "RecUpdate", Fields);
    return false;
  }
  std::string pairs;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) pairs += ", ";
    // Fields and values are joined as given, so each value must already be SQL text, for instance
    // from Literal.
    pairs += fields[i] + " = " + values[i];
  }
  std::string sql = "UPDATE " + Table + " SET " + pairs;
  if (!Where.empty()) sql += " WHERE " + Where;
  return RecUpdateSQL(sql, Immediate, RecordsAffected);
}

bool vlmCONADO::RecUpdateSQL(const std::string& SQL, bool, int64_t& RecordsAffected) {
  // Inverts SQLExecute, so true here means success.
  return !SQLExecute(SQL, RecordsAffected);
}

bool vlmCONADO::RecDelete(const std::string& Table, const std::string& Where,
                          int64_t& RecordsAffected) {
  return !SQLExecute("DELETE FROM " + Table + " WHERE " + Where, RecordsAffected);
}

bool vlmCONADO::RecInsert(const std::string& Fields, const std::string& Values,
                          const std::string& Table, std::string& ID, bool Immediate) {
  return RecInsertSQL("INSERT INTO " + Table + " (" + Fields + ") VALUES (" + Values + ")", ID,
                      Immediate, Table);
}

std::string vlmCONADO::Identity() {
  int32_t error = 0;
  return FieldValueSQL(kIdentityQuery, error);
}

std::string vlmCONADO::KeyColumn(const std::string& table) {
  const std::unique_ptr<Recordset> records = OpenRS("select TOP 0 * FROM " + table);
  if (!records) return "";
  for (size_t i = 0; i < records->FieldCount(); ++i) {
    if (records->Field(i).autoIncrement) return records->Field(i).name;
  }
  return "";
}

bool vlmCONADO::RecInsertSQL(const std::string& SQL, std::string& ID, bool,
                             const std::string& TableHint) {
  int64_t changed = -1;
  if (SQLExecute(SQL, changed)) return false;
  // "<null>" asks for no ID at all.
  if (ID == "<null>") return true;
  // Mode 0 tries @@IDENTITY once: a positive number fixes the mode at -1 for all later inserts,
  // anything else at 1.
  if (identityMode_ == 0) {
    const std::string identity = Identity();
    if (IsPositiveNumber(identity)) {
      identityMode_ = -1;
      ID = identity;
      return true;
    }
    identityMode_ = 1;
  }
  if (identityMode_ == -1) {
    ID = Identity();
    return true;
  }
  std::string table = TableHint;
  const std::string statement(Trim(SQL));
  // With no hint, the table is the word after "insert into ". "INSERT INTO Orders (A) VALUES (1)"
  // gives "Orders", ending at the first blank or parenthesis.
  if (table.empty() && FoldCase(statement).starts_with("insert into ")) {
    const size_t start = statement.find_first_not_of(' ', 12);
    if (start != std::string::npos) {
      const size_t end = statement.find_first_of(" (", start);
      table = statement.substr(start, end == std::string::npos ? end : end - start);
    }
  }
  if (table.empty()) {
    throw VbError(kNoTable, "Can not determine table to get the ID while inserting record",
                  "qdxADOCon");
  }
  // On entry ID names the key column, or is empty to use the table's AutoNumber field; on return
  // it holds that column's highest value.
  if (ID.empty()) ID = KeyColumn(table);
  if (!ID.empty()) {
    int32_t error = 0;
    ID = FieldValueSQL("select MAX(" + ID + ") FROM " + table, error);
  }
  return true;
}

std::unique_ptr<Recordset> vlmCONADO::OpenRS(const std::string& SQL) {
  connection_.ClearErrors();
  auto records = std::make_unique<Recordset>();
  // On success, the errors cleared just above are left for no one to report.
  if (records->Open(SQL, connection_)) return records;
  ReportErrors("Execute SQL", "OpenRS", SQL);
  return nullptr;
}

std::string vlmCONADO::Clip(Recordset& records, int64_t& count) {
  std::string text;
  count = 0;
  for (; !records.Eof(); records.MoveNext()) {
    for (size_t i = 0; i < records.FieldCount(); ++i) {
      if (i > 0) text += '\t';
      // NULL values become empty text; each row ends with CR.
      text += records.Value(i).value_or("");
    }
    text += '\r';
    ++count;
  }
  return text;
}

bool vlmCONADO::RecReceive(std::string& Rec, const std::string& Fields, const std::string& Table,
                           const std::string& Where, const std::string& OrderBy) {
  std::string sql = "SELECT " + Fields + " FROM " + Table;
  if (!Where.empty()) sql += " WHERE " + Where;
  if (!OrderBy.empty()) sql += " Order By " + OrderBy;
  return RecReceiveSQL(Rec, sql);
}

bool vlmCONADO::RecReceiveSQL(std::string& Rec, const std::string& SQL) {
  const std::unique_ptr<Recordset> records = OpenRS(SQL);
  if (!records) return false;
  int64_t count = 0;
  // With no rows, Rec keeps whatever the caller put in it, unlike RecReceiveSQLEx, which always
  // clears it.
  if (!records->Eof()) Rec = Clip(*records, count);
  return true;
}

bool vlmCONADO::RecReceiveEx(std::string& Rec, const std::string& Fields, const std::string& Table,
                             const std::string& Where, bool WithFieldNames, int64_t* RecordCount) {
  return RecReceiveSQLEx(Rec, "SELECT " + Fields + " FROM " + Table + " WHERE " + Where,
                         WithFieldNames, RecordCount);
}

// With field names, they come first, each followed by TAB, and end with CR.
bool vlmCONADO::RecReceiveSQLEx(std::string& Rec, const std::string& SQL, bool WithFieldNames,
                                int64_t* RecordCount) {
  const std::unique_ptr<Recordset> records = OpenRS(SQL);
  if (!records) return false;
  Rec.clear();
  if (WithFieldNames) {
    for (size_t i = 0; i < records->FieldCount(); ++i) Rec += records->Field(i).name + '\t';
    Rec += '\r';
  }
  int64_t count = 0;
  Rec += Clip(*records, count);
  if (RecordCount) *RecordCount = count;
  return true;
}

IVLMCON::Table vlmCONADO::RecReceiveSQLArray(const std::string& SQL) {
  std::vector<std::string> names;
  return RecReceiveSQLArrayFLDs(names, SQL, false);
}

IVLMCON::Table vlmCONADO::RecReceiveSQLArrayFLDs(std::vector<std::string>& FieldNames,
                                                 const std::string& SQL, bool FillFields) {
  const std::unique_ptr<Recordset> records = OpenRS(SQL);
  if (!records) return {};
  // Column-major: table[i] holds every row's value of field i.
  Table table(records->FieldCount());
  if (FillFields) {
    FieldNames.clear();
    for (size_t i = 0; i < records->FieldCount(); ++i) FieldNames.push_back(records->Field(i).name);
  }
  for (; !records->Eof(); records->MoveNext()) {
    for (size_t i = 0; i < records->FieldCount(); ++i) {
      table[i].push_back(records->Value(i).value_or(""));
    }
  }
  return table;
}

std::string vlmCONADO::FieldValueSQL(const std::string& SQL, int32_t& ErrorCode) {
  const std::unique_ptr<Recordset> records = OpenRS(SQL);
  if (!records) {
    // An open that failed without any error still gives the nonzero code 1.
    ErrorCode = connection_.Errors().empty() ? 1 : connection_.Errors().front().number;
    return "";
  }
  ErrorCode = 0;
  // Only the first field of the first row is read; no rows gives empty text with ErrorCode 0.
  return records->Eof() ? "" : records->Value(0).value_or("");
}

std::string vlmCONADO::FieldValue(const std::string& Field, const std::string& Table,
                                  const std::string& Where, int32_t& ErrorCode) {
  return FieldValueSQL("SELECT TOP 1 " + Field + " FROM " + Table + " WHERE " + Where, ErrorCode);
}

void vlmCONADO::FieldValue(const std::string& Field, const std::string& Table,
                           const std::string& Where, int32_t& ErrorCode, const std::string& Value) {
  // Values up to kLongValue are written inline as literals; longer ones go through UpdateFirst.
  // Its errors are reported with a SELECT text, and ErrorCode takes the first error's number.
  if (Value.size() <= kLongValue) {
    int64_t changed = -1;
    ErrorCode =
        SQLExecute("UPDATE " + Table + " SET " + Field + " = " + Literal(Value) + " WHERE " + Where,
                   changed)
            ? 1
            : 0;
    return;
  }
  connection_.ClearErrors();
  connection_.UpdateFirst(Table, Field, Where, Value);
  ErrorCode = ReportErrors("Execute SQL", "FieldValue",
                           "SELECT " + Field + " FROM " + Table + " WHERE " + Where)
                  ? connection_.Errors().front().number
                  : 0;
}

// The flag is cleared only where it is still set, inside a transaction that holds the write
// lock: the value is handed out only when this call cleared it, so two connections never
// receive the same one. A value flagged on several records goes out once, clearing them all.
std::string vlmCONADO::FieldValueUnique(const std::string& Field, const std::string& Table,
                                        const std::string& FlagField, int32_t& ErrorCode) {
  if (!connection_.BeginWriteTrans()) {
    ReportErrors("Transaction", "FieldValueUnique", "BeginTrans");
    ErrorCode = 1;
    return "";
  }
  const std::string value = FieldValueSQL(
      "SELECT " + Field + " FROM " + Table + " WHERE " + FlagField + " = 1", ErrorCode);
  bool handedOut = false;
  // A failed read leaves ErrorCode set; an empty value means no record is flagged, and both end in
  // the rollback below.
  if (ErrorCode == 0 && !value.empty()) {
    const std::string sql = "UPDATE " + Table + " SET " + FlagField + " = 0 WHERE " + Field +
                            " = " + Literal(value) + " AND " + FlagField + " = 1";
    connection_.ClearErrors();
    const std::optional<int64_t> changed = connection_.Execute(sql);
    // Comparing an empty optional with 1 is false, so an update that reported no count hands out
    // nothing.
    if (!ReportErrors("Execute SQL", "FieldValueUnique", sql)) handedOut = changed >= 1;
  }
  if (handedOut && connection_.CommitTrans()) {
    ErrorCode = 0;
    return value;
  }
  connection_.RollbackTrans();
  // A rolled-back attempt never returns ErrorCode 0, even when the read succeeded.
  if (ErrorCode == 0) ErrorCode = 1;
  return "";
}

bool vlmCONADO::TransactionOpen() {
  if (connection_.BeginTrans()) return true;
  ReportErrors("Transaction", "TransactionOpen", "BeginTrans");
  return false;
}

bool vlmCONADO::TransactionCommit() {
  if (connection_.CommitTrans()) return true;
  ReportErrors("Transaction", "TransactionCommit", "CommitTrans");
  return false;
}

bool vlmCONADO::TransactionRollback() {
  if (connection_.RollbackTrans()) return true;
  ReportErrors("Transaction", "TransactionRollback", "RollbackTrans");
  return false;
}

}  // namespace velmora
