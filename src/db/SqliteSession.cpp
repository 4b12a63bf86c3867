/*
 * Gives a SQLite database file the behavior of a Jet session. Open checks the file's format and
 * the workgroup login and opens the file. It then attaches the databases named by the link table's
 * rows as link1, link2 and so on, and makes each link name reachable directly or through a
 * temporary view. Only after that is the authorizer installed; it refuses ATTACH, DETACH and any
 * table no link reaches. The update hook, TakeIdentity and the identity SQL function keep the last
 * AutoNumber an Execute inserted, and ErrorOf turns SQLite's results into Jet's errors.
 */
#include "db/SqliteSession.h"

#include <sqlite3.h>

#include <algorithm>
#include <string_view>

#include "base/TextCompare.h"
#include "db/AccessSql.h"
#include "db/JetError.h"
#include "db/SqlArgument.h"
#include "db/SqliteCursor.h"
#include "db/Workgroup.h"

namespace velmora {
namespace {

constexpr const char* kDbmsName = "MS Jet";
constexpr const char* kDbmsVersion = "04.00.0000";
// Jet's account when no workgroup file is named.
constexpr const char* kDefaultAccount = "Admin";
// SQLite attaches at most this many databases by default; further sources stay unreachable.
constexpr size_t kMaxSources = 10;

bool Same(std::string_view left, std::string_view right) {
  return CompareText(left, right, TextCompareMode) == 0;
}

// A drive letter and colon alone count, so "C:a.mdb" is absolute and is not joined to DefaultDir;
// "\\server\share" counts too.
bool IsAbsolute(const std::string& windowsPath) {
  return (windowsPath.size() >= 2 && windowsPath[1] == ':') || windowsPath.starts_with("\\\\");
}

// "C:\data\a.mdb" gives "C:\data"; a path without a backslash is returned whole.
std::string Folder(const std::string& windowsPath) {
  const size_t slash = windowsPath.find_last_of('\\');
  return slash == std::string::npos ? windowsPath : windowsPath.substr(0, slash);
}

// The database the text names, DefaultDir applied to a bare name.
std::string DatabasePath(const ConnectionString& text) {
  std::string path = text.Database();
  const std::string folder = text.DefaultDir();
  // A Database of "a.mdb" with DefaultDir "C:\data" becomes "C:\data\a.mdb", and with "C:\data\"
  // no second backslash is added. An empty name or an empty folder leaves the name as it is.
  if (path.empty() || IsAbsolute(path) || folder.empty()) return path;
  return folder.ends_with('\\') ? folder + path : folder + "\\" + path;
}

// Jet's answer for a database file that could not be opened.
DbError OpenError(DatabaseFile::Failure failure, const std::string& windowsPath,
                  const PathMap& paths) {
  switch (failure) {
    // A missing file inside an existing folder is FileNotFound. When the folder itself is missing
    // or cannot be mapped, the folder is named as an invalid path.
    case DatabaseFile::Failure::Missing: {
      const std::optional<std::string> folder = paths.ToHost(Folder(windowsPath));
      const bool inFolder = folder && paths.Files().KindOf(*folder) == HostFileSystem::Kind::Folder;
      return inFolder ? JetError::FileNotFound(windowsPath)
                      : JetError::InvalidPath(Folder(windowsPath));
    }
    case DatabaseFile::Failure::JetFormat:
      return JetError::JetFormat(windowsPath);
    case DatabaseFile::Failure::NotADatabase:
      return JetError::UnrecognizedFormat(windowsPath);
    case DatabaseFile::Failure::Locked:
      return JetError::InUse(windowsPath);
    default:
      return JetError::CannotOpen(windowsPath);
  }
}

bool LoginValid(const ConnectionString& text, const PathMap& paths, std::vector<DbError>& errors) {
  const std::string workgroup = text.SystemDatabase();
  // Without a workgroup file, only an empty user or Admin, each with an empty password, logs in.
  if (workgroup.empty()) {
    const std::string user = text.User();
    if ((user.empty() || Same(user, kDefaultAccount)) && text.Password().empty()) {
      return true;
    }
    errors.push_back(JetError::BadLogin());
    return false;
  }
  const std::optional<std::string> host = paths.ToHost(workgroup);
  // Starting at Missing makes a workgroup path the map cannot place report WorkgroupMissing.
  DatabaseFile::Failure failure = DatabaseFile::Failure::Missing;
  std::string detail;
  const auto file = host ? DatabaseFile::Open(paths.Files(), *host, failure, detail) : nullptr;
  if (!file) {
    errors.push_back(failure == DatabaseFile::Failure::JetFormat ? JetError::JetFormat(workgroup)
                     : failure == DatabaseFile::Failure::Locked  ? JetError::InUse(workgroup)
                                                                 : JetError::WorkgroupMissing());
    return false;
  }
  switch (Workgroup(file->Handle()).Login(text.User(), text.Password())) {
    case Workgroup::Check::Valid:
      return true;
    case Workgroup::Check::BadLogin:
      errors.push_back(JetError::BadLogin());
      return false;
    default:
      errors.push_back(JetError::WorkgroupMissing());
      return false;
  }
}

// The table name of SQLite's "no such table: [schema.]name".
std::optional<std::string> MissingTable(std::string_view message) {
  constexpr std::string_view kPrefix = "no such table: ";
  if (!message.starts_with(kPrefix)) return std::nullopt;
  std::string_view name = message.substr(kPrefix.size());
  // "no such table: link1.Orders" and "no such table: Orders" both give "Orders".
  if (const size_t dot = name.find('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  return std::string(name);
}

}  // namespace

std::unique_ptr<SqliteSession> SqliteSession::Open(const ConnectionString& text,
                                                   const PathMap& paths,
                                                   std::vector<DbError>& errors) {
  const std::string database = DatabasePath(text);
  const std::optional<std::string> host =
      IsAbsolute(database) ? paths.ToHost(database) : std::nullopt;
  // The database's header is read before the workgroup is looked for: a database in Jet's own
  // format says so, whatever its workgroup.
  if (host && DatabaseFile::FormatOf(paths.Files(), *host) == DatabaseFile::Format::Jet) {
    errors.push_back(JetError::JetFormat(database));
    return nullptr;
  }
  // The login is checked before the path is judged, so a bad login on an unmappable path reports
  // the login.
  if (!LoginValid(text, paths, errors)) return nullptr;
  // A relative path with no DefaultDir, or a path the map cannot place, ends here.
  if (!host) {
    errors.push_back(JetError::InvalidPath(Folder(database)));
    return nullptr;
  }
  DatabaseFile::Failure failure = DatabaseFile::Failure::None;
  std::string detail;
  std::unique_ptr<DatabaseFile> file = DatabaseFile::Open(paths.Files(), *host, failure, detail);
  if (!file) {
    errors.push_back(OpenError(failure, database, paths));
    return nullptr;
  }
  std::unique_ptr<SqliteSession> session(new SqliteSession(std::move(file)));
  // Links are attached and their views created before the authorizer goes in, since the authorizer
  // refuses every ATTACH. The hook, authorizer and function all receive this session as user data,
  // the session that owns the file handle.
  session->AttachLinks(paths);
  sqlite3* handle = session->file_->Handle();
  sqlite3_set_authorizer(handle, Authorize, session.get());
  sqlite3_update_hook(handle, NoteInsert, session.get());
  sqlite3_create_function(handle, AccessSql::kIdentityFunction, 0, SQLITE_UTF8, session.get(),
                          Identity, nullptr, nullptr);
  return session;
}

// The hook may not use the connection: the table is looked at once the statement is done. The
// statement's own first row comes before any row its triggers insert.
void SqliteSession::NoteInsert(void* session, int operation, const char* schema, const char* table,
                               long long) {
  auto& self = *static_cast<SqliteSession*>(session);
  // lastInsert_ stays set until TakeIdentity takes it, so one statement records one table at most;
  // updates and deletes are ignored.
  if (operation != SQLITE_INSERT || self.lastInsert_) return;
  self.lastInsert_ = Insert{schema, table};
}

// The statement's table has one key column, an AutoNumber: its last row (SQLite's last row of
// the statement itself, not of its triggers) is the identity.
void SqliteSession::TakeIdentity(bool done) {
  if (!lastInsert_) return;
  // The note is taken even when the statement failed, so it never carries over to the next
  // statement; identity_ then keeps its earlier value.
  const Insert insert = *std::exchange(lastInsert_, std::nullopt);
  if (!done) return;
  sqlite3* handle = file_->Handle();
  sqlite3_stmt* keys = nullptr;
  const std::string sql = "SELECT name FROM pragma_table_info(?1, ?2) WHERE pk > 0";
  if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &keys, nullptr) != SQLITE_OK) return;
  sqlite3_bind_text(keys, 1, insert.table.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(keys, 2, insert.schema.c_str(), -1, SQLITE_TRANSIENT);
  std::vector<std::string> columns;
  while (sqlite3_step(keys) == SQLITE_ROW) {
    columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(keys, 0)));
  }
  sqlite3_finalize(keys);
  // Only a table whose single key column is an AutoNumber sets identity_. An insert into a table
  // with a composite or text key leaves the previous identity in place.
  if (columns.size() == 1 && SqliteCursor::IsAutoNumber(handle, insert.schema.c_str(),
                                                        insert.table.c_str(), columns[0].c_str())) {
    identity_ = sqlite3_last_insert_rowid(handle);
  }
}

// The zero-argument SQL function named by AccessSql::kIdentityFunction returns the session's
// identity_ as an integer.
void SqliteSession::Identity(sqlite3_context* context, int, sqlite3_value**) {
  sqlite3_result_int64(context, static_cast<SqliteSession*>(sqlite3_user_data(context))->identity_);
}

void SqliteSession::AttachLinks(const PathMap& paths) {
  sqlite3* handle = file_->Handle();
  if (!HasTable("main", kLinkTable)) return;
  sqlite3_stmt* rows = nullptr;
  const std::string sql =
      std::string("SELECT Name, SourceDatabase, SourceTable FROM main.") + kLinkTable;
  if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &rows, nullptr) != SQLITE_OK) return;
  const auto text = [rows](int column) {
    const unsigned char* value = sqlite3_column_text(rows, column);
    return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
  };
  while (sqlite3_step(rows) == SQLITE_ROW) links_.push_back({text(0), text(1), text(2), "", false});
  sqlite3_finalize(rows);

  std::vector<std::string> sources;  // the Windows paths attached, as "link1", "link2", …
  for (Link& link : links_) {
    const auto known = std::find_if(sources.begin(), sources.end(),
                                    [&](const std::string& s) { return Same(s, link.source); });
    // The schema name is the source's position among the attached sources. Links to sources A, B,
    // A attach A as link1 and B as link2, and the third link reuses link1. For a new source, the
    // position is one past the current list.
    const std::string schema = "link" + std::to_string(known - sources.begin() + 1);
    if (known == sources.end()) {
      const std::optional<std::string> host = paths.ToHost(link.source);
      std::string detail;
      // A source beyond kMaxSources, or one the map cannot place, is skipped; its link stays
      // unreachable with no schema.
      if (sources.size() >= kMaxSources || !host) continue;
      link.sourceFailure = file_->Attach(paths.Files(), *host, schema, detail);
      if (link.sourceFailure != DatabaseFile::Failure::None) continue;
      sources.push_back(link.source);
    }
    // A source attached once counts as opened for every link to it. A link whose table the source
    // lacks stays unreachable with no failure, and ErrorOf reports it as a missing table.
    link.sourceFailure = DatabaseFile::Failure::None;
    if (!HasTable(schema, link.table)) continue;
    link.schema = schema;
    link.reachable = true;
    // The name reaches the source table itself when nothing before it in SQLite's search order
    // (main, then the attachments in their order) has a table of that name.
    bool direct = Same(link.name, link.table) && !HasTable("main", link.name);
    // Checks link1 up to the schema just before this one, the attachments SQLite would search
    // first.
    for (size_t i = 1; direct && "link" + std::to_string(i) != schema; ++i) {
      direct = !HasTable("link" + std::to_string(i), link.name);
    }
    if (direct) continue;
    // Otherwise a temporary view under the link's name reads the source table. SQLite searches
    // temp before main, and a view that cannot be made leaves the link unreachable.
    const std::string view = "CREATE TEMP VIEW " + QuotedName(link.name) + " AS SELECT * FROM " +
                             QuotedName(schema) + "." + QuotedName(link.table);
    link.reachable = sqlite3_exec(handle, view.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  std::vector<std::string> schemas;
  for (size_t i = 1; i <= sources.size(); ++i) schemas.push_back("link" + std::to_string(i));
  NoteHiddenTables(schemas);
}

void SqliteSession::NoteHiddenTables(const std::vector<std::string>& schemas) {
  for (const std::string& schema : schemas) {
    sqlite3_stmt* tables = nullptr;
    const std::string sql =
        "SELECT name FROM " + QuotedName(schema) + ".sqlite_master WHERE type = 'table'";
    if (sqlite3_prepare_v2(file_->Handle(), sql.c_str(), -1, &tables, nullptr) != SQLITE_OK)
      continue;
    while (sqlite3_step(tables) == SQLITE_ROW) {
      const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
      // A source table that no link reaches and main lacks could otherwise be found by an
      // unqualified name, since SQLite also searches attachments; hidden_ makes Reachable refuse
      // such names.
      if (!Reachable(schema.c_str(), name.c_str()) && !HasTable("main", name)) {
        hidden_.push_back(name);
      }
    }
    sqlite3_finalize(tables);
  }
}

int SqliteSession::Authorize(void* session, int action, const char* table, const char*,
                             const char* schema, const char*) {
  auto& self = *static_cast<SqliteSession*>(session);
  // ATTACH and DETACH are always refused; refused_ is cleared so that ErrorOf does not blame a
  // table for the failure.
  if (action == SQLITE_ATTACH || action == SQLITE_DETACH) {
    self.refused_.clear();
    return SQLITE_DENY;
  }
  const bool usesTable = action == SQLITE_READ || action == SQLITE_UPDATE ||
                         action == SQLITE_INSERT || action == SQLITE_DELETE;
  if (!usesTable || !table) return SQLITE_OK;
  if (self.Reachable(schema, table)) return SQLITE_OK;
  // The denied name is kept so that the resulting SQLITE_AUTH is reported as that table missing.
  self.refused_ = table;
  return SQLITE_DENY;
}

bool SqliteSession::Reachable(const char* schema, const char* table) const {
  if (!schema) {
    return std::none_of(hidden_.begin(), hidden_.end(),
                        [&](const std::string& name) { return Same(name, table); });
  }
  // main, temp and the schema tables are always open. In a link schema, only tables that a
  // reachable link points to are open: link1.Orders passes when a link reaches Orders in link1,
  // and other tables there do not.
  if (Same(schema, "main") || Same(schema, "temp") || Same(table, "sqlite_master") ||
      Same(table, "sqlite_schema")) {
    return true;
  }
  return std::any_of(links_.begin(), links_.end(), [&](const Link& link) {
    return link.reachable && Same(link.schema, schema) && Same(link.table, table);
  });
}

bool SqliteSession::HasTable(const std::string& schema, const std::string& name) const {
  sqlite3_stmt* query = nullptr;
  const std::string sql = "SELECT 1 FROM " + QuotedName(schema) +
                          ".sqlite_master WHERE type IN ('table', 'view') AND name = ?1 "
                          "COLLATE NOCASE";
  // A schema that is not attached fails to prepare and counts as having no table. NOCASE matches
  // names without regard to ASCII case.
  if (sqlite3_prepare_v2(file_->Handle(), sql.c_str(), -1, &query, nullptr) != SQLITE_OK) {
    return false;
  }
  sqlite3_bind_text(query, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
  const bool found = sqlite3_step(query) == SQLITE_ROW;
  sqlite3_finalize(query);
  return found;
}

DbError SqliteSession::ErrorOf(int code) const {
  // A denial by the authorizer comes first and is reported as the table it refused.
  if (code == SQLITE_AUTH && !refused_.empty()) return JetError::NoSuchTable(refused_);
  const std::string message = sqlite3_errmsg(file_->Handle());
  if (const std::optional<std::string> table = MissingTable(message)) {
    // A missing name that belongs to an unreachable link is explained by its source: the table is
    // absent from an opened source, the source is locked, or the source was not found.
    for (const Link& link : links_) {
      if (!link.reachable && Same(link.name, *table)) {
        switch (link.sourceFailure) {
          case DatabaseFile::Failure::None:
            return JetError::NoSuchTable(link.table);
          case DatabaseFile::Failure::Locked:
            return JetError::InUse(link.source);
          default:
            return JetError::FileNotFound(link.source);
        }
      }
    }
    return JetError::NoSuchTable(*table);
  }
  // An unknown column is reported the way Jet reports it, as too few parameters.
  if (message.starts_with("no such column: ")) return JetError::TooFewParameters();
  // The low byte keeps the primary result code, so extended codes such as SQLITE_CONSTRAINT_UNIQUE
  // land on their primary case; every constraint failure becomes DuplicateValues.
  switch (code & 0xFF) {
    case SQLITE_READONLY:
      return JetError::NotUpdatable();
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return JetError::Locked();
    case SQLITE_CONSTRAINT:
      return JetError::DuplicateValues();
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return JetError::Damaged();
    default:
      return JetError::Refused(message);
  }
}

sqlite3_stmt* SqliteSession::Prepare(const std::string& sql, std::vector<DbError>& errors) const {
  const std::optional<std::string> translated = AccessSql::ForSqlite(sql);
  // A failed translation of the Access SQL is reported as TextAfterStatement.
  if (!translated) {
    errors.push_back(JetError::TextAfterStatement());
    return nullptr;
  }
  sqlite3_stmt* statement = nullptr;
  const int prepared =
      sqlite3_prepare_v2(file_->Handle(), translated->c_str(), static_cast<int>(translated->size()),
                         &statement, nullptr);
  if (prepared != SQLITE_OK) {
    errors.push_back(ErrorOf(prepared));
    return nullptr;
  }
  // Text with no statement in it, such as only whitespace or a comment, prepares with no error but
  // gives a null statement.
  if (!statement) errors.push_back(JetError::InvalidStatement());
  return statement;
}

std::unique_ptr<Cursor> SqliteSession::Query(const std::string& sql, std::vector<DbError>& errors) {
  sqlite3_stmt* statement = Prepare(sql, errors);
  if (!statement) return nullptr;
  // The cursor calls back into this session for its errors, so the session must outlive the
  // cursor.
  return std::make_unique<SqliteCursor>(statement, [this](int code) { return ErrorOf(code); });
}

std::optional<int64_t> SqliteSession::Execute(const std::string& sql,
                                              std::vector<DbError>& errors) {
  sqlite3_stmt* statement = Prepare(sql, errors);
  if (!statement) return std::nullopt;
  // The connection's running total tells what this statement changed; SQLite's count of the
  // last change stays from an earlier statement when this one (CREATE TABLE, say) changes none.
  const int64_t before = sqlite3_total_changes64(file_->Handle());
  int step = SQLITE_ROW;
  while (step == SQLITE_ROW) step = sqlite3_step(statement);
  // This is read before finalizing, which frees the statement. A SELECT gives -1; otherwise the
  // difference of totals counts, so 10 before and 13 after gives 3, and CREATE TABLE gives 0.
  const bool changes = !sqlite3_stmt_readonly(statement);
  sqlite3_finalize(statement);
  // Called after finalizing so the key lookup runs on an idle connection, and called on failure
  // too so the note is dropped.
  TakeIdentity(step == SQLITE_DONE);
  if (step != SQLITE_DONE) {
    errors.push_back(ErrorOf(step));
    return std::nullopt;
  }
  return changes ? sqlite3_total_changes64(file_->Handle()) - before : -1;
}

std::optional<int64_t> SqliteSession::UpdateFirst(const std::string& table,
                                                  const std::string& field,
                                                  const std::string& where,
                                                  const std::string& value,
                                                  std::vector<DbError>& errors) {
  // The subquery picks one rowid, so a condition matching three rows updates one and returns 1.
  // With no match, the subquery yields NULL, no row matches rowid = NULL, and 0 comes back.
  const std::string sql = "UPDATE " + table + " SET " + field +
                          " = ?1 WHERE rowid = (SELECT rowid FROM " + table + " WHERE " + where +
                          " LIMIT 1)";
  sqlite3_stmt* statement = Prepare(sql, errors);
  if (!statement) return std::nullopt;
  sqlite3_bind_text(statement, 1, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  const int step = sqlite3_step(statement);
  sqlite3_finalize(statement);
  if (step != SQLITE_DONE) {
    errors.push_back(ErrorOf(step));
    return std::nullopt;
  }
  return sqlite3_changes64(file_->Handle());
}

bool SqliteSession::Transaction(Step step, std::vector<DbError>& errors) {
  // Indexed by the step's value, so the array must follow the order of Session::Step; BEGIN
  // IMMEDIATE takes the write lock at once.
  static constexpr const char* kStatements[] = {"BEGIN", "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK"};
  const int done =
      sqlite3_exec(file_->Handle(), kStatements[static_cast<int>(step)], nullptr, nullptr, nullptr);
  if (done == SQLITE_OK) return true;
  errors.push_back(ErrorOf(done));
  return false;
}

std::string SqliteSession::Property(std::string_view name) const {
  if (Same(name, "DBMS Name")) return kDbmsName;
  if (Same(name, "DBMS Version")) return kDbmsVersion;
  return "";
}

std::optional<std::string> SqliteSession::LinkDatasource(const std::string& table,
                                                         std::vector<DbError>& errors) {
  // Links are checked first, so a link name wins over a main table of the same name; the source
  // comes back as the Windows path stored in the link table.
  for (const Link& link : links_) {
    if (Same(link.name, table)) return link.source;
  }
  if (HasTable("main", table)) return "";
  errors.push_back(JetError::ItemNotFound());
  return std::nullopt;
}

std::vector<std::string> SqliteSession::TableNames(std::vector<DbError>& errors) {
  std::vector<std::string> names;
  sqlite3_stmt* tables = nullptr;
  // The '!' escape makes '_' literal, so only names starting "sqlite_" are dropped, and LIKE
  // ignores ASCII case, so names starting "msys" go too. The temporary link views are not in main
  // and are not listed.
  const int prepared = sqlite3_prepare_v2(
      file_->Handle(),
      "SELECT name FROM main.sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE "
      "'sqlite!_%' ESCAPE '!' AND name NOT LIKE 'MSys%' ORDER BY name",
      -1, &tables, nullptr);
  if (prepared != SQLITE_OK) {
    errors.push_back(ErrorOf(prepared));
    return names;
  }
  while (sqlite3_step(tables) == SQLITE_ROW) {
    names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(tables, 0)));
  }
  sqlite3_finalize(tables);
  // Link names follow the sorted main names, every link whether it is reachable or not.
  for (const Link& link : links_) names.push_back(link.name);
  return names;
}

}  // namespace velmora
