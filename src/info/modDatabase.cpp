/*
 * Builds the ODBC connection text for an Access .mdb file from a folder, a file name, an optional
 * workgroup file and a login. It then either reads one field through a Recordset or updates one
 * through a Connection that the caller may keep open across calls.
 */
#include "info/modDatabase.h"

#include "base/Trim.h"
#include "db/ConnectionString.h"
#include "db/Recordset.h"

namespace velmora::modDatabase {

std::string FolderPath(const std::string& path) {
  std::string folder(Trim(path));
  // " C:\db " becomes "C:\db\". An empty path stays empty, so DBQ gets the database name as given.
  if (!folder.empty() && !folder.ends_with('\\')) folder += '\\';
  return folder;
}

std::string OdbcText(const std::string& path, const std::string& database,
                     const std::string& workgroup, const std::string& user,
                     const std::string& password, bool withDefaultDir) {
  const std::string folder = FolderPath(path);
  const auto value = [](const std::string& text) { return ConnectionString::OdbcValue(text); };
  std::string text =
      "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=" + value(folder + std::string(Trim(database)));
  if (withDefaultDir) text += ";DefaultDir=" + value(folder);
  text += ";UID=" + value(user) + ";PWD=" + value(password) + ";";
  // The workgroup file is taken from the same folder and is added only when it is named.
  if (!workgroup.empty()) text += "SYSTEMDB=" + value(folder + workgroup) + ";";
  return text;
}

std::string GetDBField(const PathMap& paths, const std::string& path, const std::string& database,
                       const std::string& table, const std::string& field, const std::string& where,
                       const std::string& workgroup, const std::string& user,
                       const std::string& password, std::optional<DbError>* error) {
  std::string sql = "SELECT " + field + " FROM " + table;
  if (!where.empty()) sql += " WHERE " + where;
  Recordset records;
  records.Open(sql, OdbcText(path, database, workgroup, user, password), paths);
  if (error && !records.Errors().empty()) *error = records.Errors().front();
  // Returns empty when the recordset did not open, has no row, or the first column of the first
  // row has no value. Only the first error goes to *error.
  if (records.GetState() != Recordset::Opened || records.Eof()) return "";
  return records.Value(0).value_or("");
}

std::string SetDBField(const PathMap& paths, const std::string& value, const std::string& path,
                       const std::string& database, const std::string& table,
                       const std::string& field, const std::string& where,
                       const std::string& workgroup, const std::string& user,
                       const std::string& password, bool, std::unique_ptr<Connection>& connection,
                       bool keepOpen) {
  // A connection passed in is reused without reopening. With keepOpen set, the new or reused
  // connection stays in the caller's pointer for the next call.
  if (!connection) {
    connection = std::make_unique<Connection>(paths);
    connection->Open(OdbcText(path, database, workgroup, user, password));
  }
  const std::optional<int64_t> changed =
      connection->Execute("UPDATE " + table + " SET " + field + " = " + value + " WHERE " + where);
  if (!keepOpen) connection.reset();
  // Returns the changed-row count as text, or "0" when Execute gives no count or nothing changed.
  return changed && *changed > 0 ? std::to_string(*changed) : "0";
}

}  // namespace velmora::modDatabase
