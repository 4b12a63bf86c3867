#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/ConnectionString.h"
#include "db/DatabaseFile.h"
#include "db/Session.h"
#include "platform/files/PathMap.h"

struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

namespace velmora {

// The provider behind the Access driver and the Jet provider names: the products' databases are
// SQLite files under their Access names. It answers as Jet does: its error numbers and texts,
// "DBMS Name" "MS Jet", "DBMS Version" "04.00.0000", the login checked against the workgroup
// file (or, without one, only Jet's default account "Admin" with no password), and the linked
// tables of the database reachable under their names.
//
// A linked table is a row of the database's table "MSysLinks" (Name, SourceDatabase as a
// Windows path, SourceTable). Each source database is attached when the connection opens; a
// link whose name and source table agree reaches the source table itself, readable and
// writable, otherwise it is a view of it that can only be read.
class SqliteSession : public Session {
 public:
  static constexpr const char* kLinkTable = "MSysLinks";

  // The connection the text describes; nothing, with the failures in `errors`, when it cannot
  // be made.
  static std::unique_ptr<SqliteSession> Open(const ConnectionString& text, const PathMap& paths,
                                             std::vector<DbError>& errors);

  std::unique_ptr<Cursor> Query(const std::string& sql, std::vector<DbError>& errors) override;
  std::optional<int64_t> Execute(const std::string& sql, std::vector<DbError>& errors) override;
  std::optional<int64_t> UpdateFirst(const std::string& table, const std::string& field,
                                     const std::string& where, const std::string& value,
                                     std::vector<DbError>& errors) override;
  bool Transaction(Step step, std::vector<DbError>& errors) override;
  std::string Property(std::string_view name) const override;
  std::optional<std::string> LinkDatasource(const std::string& table,
                                            std::vector<DbError>& errors) override;
  std::vector<std::string> TableNames(std::vector<DbError>& errors) override;

 private:
  struct Link {
    std::string name;
    std::string source;  // the Windows path of the source database
    std::string table;
    std::string schema;  // where the source database is attached
    bool reachable = false;
    // Why the source database did not open; None when it did (its table is what is missing).
    DatabaseFile::Failure sourceFailure = DatabaseFile::Failure::Missing;
  };

  // Statements read and change the database's own tables and the source tables of its links;
  // other tables of an attached source stay out of reach, and no statement attaches files.
  static int Authorize(void* session, int action, const char* table, const char* column,
                       const char* schema, const char* view);
  bool Reachable(const char* schema, const char* table) const;
  // The tables of the attached sources that no link names and the database itself lacks.
  void NoteHiddenTables(const std::vector<std::string>& schemas);

  explicit SqliteSession(std::unique_ptr<DatabaseFile> file) : file_(std::move(file)) {}

  void AttachLinks(const PathMap& paths);
  bool HasTable(const std::string& schema, const std::string& name) const;
  // The error for a failure of the database library, as Jet words it.
  DbError ErrorOf(int code) const;
  // The statement prepared from Access SQL; nothing with the error added when it cannot be.
  sqlite3_stmt* Prepare(const std::string& sql, std::vector<DbError>& errors) const;

  // Jet's @@IDENTITY: the last AutoNumber this connection made; an insert into a table without
  // one leaves it (SQLite's own last row number counts every table).
  static void NoteInsert(void* session, int operation, const char* schema, const char* table,
                         long long rowid);
  static void Identity(sqlite3_context* context, int, sqlite3_value**);
  void TakeIdentity(bool done);
  struct Insert {
    std::string schema;
    std::string table;
  };

  std::unique_ptr<DatabaseFile> file_;
  std::optional<Insert> lastInsert_;
  int64_t identity_ = 0;
  std::vector<Link> links_;
  // SQLite names no schema when a count reads no column: such a read is refused by name.
  std::vector<std::string> hidden_;
  // The table whose use was refused last, named in the error.
  std::string refused_;
};

}  // namespace velmora
