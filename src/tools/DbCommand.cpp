/*
 * Runs the "db" verbs. Run checks the verb and the exact argument count, then hands each case to
 * one private method. Query, Exec and Tables each open their own Connection through the shared
 * PathMap. Create and AddUser first turn the Windows path into a host path for DatabaseFile. Every
 * failure writes to `err` and returns 1; success writes a short result to `out` and returns 0.
 */
#include "tools/DbCommand.h"

#include <istream>
#include <ostream>

#include "db/Catalog.h"
#include "db/Connection.h"
#include "db/DatabaseFile.h"
#include "db/Recordset.h"
#include "db/Workgroup.h"

namespace velmora {
namespace {

constexpr const char* kUsage =
    "Usage: VelmoraMachine db query|exec CONNECTION SQL\n"
    "       VelmoraMachine db tables|links CONNECTION\n"
    "       VelmoraMachine db create FILE\n"
    "       VelmoraMachine db adduser WORKGROUP USER   (password on standard input)\n";

// Always returns 1, so callers can return its result directly. With an empty error list, one
// generic line is printed so a failure never goes silent.
int Failed(const std::vector<DbError>& errors, std::ostream& err) {
  if (errors.empty()) {
    err << "ERROR: the operation failed.\n";
  }
  for (const DbError& error : errors) {
    err << "ERROR: (" << error.number << ") " << error.description << "\n";
  }
  return 1;
}

}  // namespace

int DbCommand::Run(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                   std::ostream& err) const {
  // An empty argument list gives an empty verb, which matches no case and falls through to the
  // usage text. Counts must match exactly, so "db query CONN" or any extra word is refused.
  const std::string operation = arguments.empty() ? "" : arguments[0];
  const size_t count = arguments.size();
  if ((operation == "query" || operation == "exec") && count == 3) {
    return operation == "query" ? Query(arguments[1], arguments[2], out, err)
                                : Exec(arguments[1], arguments[2], out, err);
  }
  if ((operation == "tables" || operation == "links") && count == 2) {
    return Tables(arguments[1], operation == "links", out, err);
  }
  if (operation == "create" && count == 2) return Create(arguments[1], out, err);
  if (operation == "adduser" && count == 3)
    return AddUser(arguments[1], arguments[2], in, out, err);
  err << kUsage;
  return 1;
}

int DbCommand::Query(const std::string& text, const std::string& sql, std::ostream& out,
                     std::ostream& err) const {
  Connection connection(paths_);
  if (!connection.Open(text)) return Failed(connection.Errors(), err);
  Recordset records;
  // A failed Open reports the connection's errors, since the statement runs on that connection.
  if (!records.Open(sql, connection)) return Failed(connection.Errors(), err);
  // The header row comes first, with field names joined by TAB, e.g. "ID\tName". The data loop
  // below uses the same shape, so columns line up.
  for (size_t i = 0; i < records.FieldCount(); ++i) {
    out << (i ? "\t" : "") << records.Field(i).name;
  }
  out << "\n";
  for (; !records.Eof(); records.MoveNext()) {
    for (size_t i = 0; i < records.FieldCount(); ++i) {
      // A NULL field prints as the text NULL, which keeps it apart from an empty string.
      out << (i ? "\t" : "") << records.Value(i).value_or("NULL");
    }
    out << "\n";
  }
  // Errors raised while stepping through the records fail the command, though the rows already
  // printed stay on `out`.
  return records.Errors().empty() ? 0 : Failed(records.Errors(), err);
}

int DbCommand::Exec(const std::string& text, const std::string& sql, std::ostream& out,
                    std::ostream& err) const {
  Connection connection(paths_);
  if (!connection.Open(text)) return Failed(connection.Errors(), err);
  const std::optional<int64_t> changed = connection.Execute(sql);
  if (!changed) return Failed(connection.Errors(), err);
  // A negative count from Execute is printed as 0, e.g. -1 gives "0 record(s) changed".
  out << (*changed < 0 ? 0 : *changed) << " record(s) changed\n";
  return 0;
}

int DbCommand::Tables(const std::string& text, bool linksOnly, std::ostream& out,
                      std::ostream& err) const {
  Connection connection(paths_);
  if (!connection.Open(text)) return Failed(connection.Errors(), err);
  Catalog catalog(connection);
  const std::vector<std::string> tables = catalog.Tables();
  // The catalog reports through the connection's error list. An empty table list with errors is a
  // failure; an empty list without errors prints nothing and returns 0.
  if (!connection.Errors().empty()) return Failed(connection.Errors(), err);
  for (const std::string& table : tables) {
    const std::string source = catalog.TableProperty(table, Catalog::kLinkDatasource).value_or("");
    // A table without the link source property counts as local. "db tables" prints just its name
    // and "db links" skips it; a linked table prints as "NAME -> SOURCE".
    if (source.empty() && linksOnly) continue;
    out << table << (source.empty() ? "" : " -> " + source) << "\n";
  }
  return 0;
}

int DbCommand::Create(const std::string& file, std::ostream& out, std::ostream& err) const {
  // A Windows path that the PathMap cannot map is refused before any file is touched.
  const std::optional<std::string> host = paths_.ToHost(file);
  if (!host) {
    err << "ERROR: " << file << " is no path of this machine.\n";
    return 1;
  }
  std::string detail;
  if (!DatabaseFile::Create(paths_.Files(), *host, detail)) {
    err << "ERROR: " << file << " cannot be created: " << detail << "\n";
    return 1;
  }
  out << file << " created\n";
  return 0;
}

int DbCommand::AddUser(const std::string& file, const std::string& user, std::istream& in,
                       std::ostream& out, std::ostream& err) const {
  const std::optional<std::string> host = paths_.ToHost(file);
  if (!host) {
    err << "ERROR: " << file << " is no path of this machine.\n";
    return 1;
  }
  std::string password;
  // Only the first line of standard input is read. A trailing CR from a CRLF line is stripped so
  // it does not end up in the password.
  std::getline(in, password);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  std::string detail;
  DatabaseFile::Failure failure = DatabaseFile::Failure::None;
  std::unique_ptr<DatabaseFile> workgroup =
      DatabaseFile::Open(paths_.Files(), *host, failure, detail);
  // Only a missing file is created. Any other open failure is reported with its detail, or with
  // "no database" when the detail is empty.
  if (!workgroup && failure == DatabaseFile::Failure::Missing) {
    workgroup = DatabaseFile::Create(paths_.Files(), *host, detail);
  }
  if (!workgroup) {
    err << "ERROR: " << file << " cannot be opened: " << (detail.empty() ? "no database" : detail)
        << "\n";
    return 1;
  }
  if (!Workgroup(workgroup->Handle()).AddAccount(user, password, detail)) {
    err << "ERROR: the account cannot be stored: " << detail << "\n";
    return 1;
  }
  out << "Account " << user << " stored in " << file << "\n";
  return 0;
}

}  // namespace velmora
