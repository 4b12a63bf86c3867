#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/files/HostFileSystem.h"

struct sqlite3;

namespace velmora {

// A database file of the machine, opened as the Access driver opens one: only when it exists,
// never created (a missing database must stay missing and be reported, not appear empty in the
// customer's folder). The products keep their databases as SQLite files; an Access file in
// Jet's own format is recognised by its header and never opened.
class DatabaseFile {
 public:
  enum class Format { Missing, Unreadable, Sqlite, Jet, Other };
  enum class Failure { None, Missing, JetFormat, NotADatabase, CannotOpen, Locked };
  // The answer for an Access file in Jet's own format.
  static constexpr const char* kJetFormatText =
      "Access-Datenbank im Jet-Format: auf diesem System nicht lesbar";
  // A statement waits this long for a database another connection holds.
  static constexpr int kBusyMilliseconds = 5000;
  // An open waits this long, the first time; a file found held before is tried without waiting
  // (Jet answers an exclusively held file at once), so that a run with many opens of a held
  // file does not wait at each of them.
  static constexpr int kOpenWaitMilliseconds = 1000;

  // What the file holds, told from its first bytes.
  static Format FormatOf(HostFileSystem& files, const std::string& hostPath);

  // The SQLite database at `hostPath`, open for reading and writing; nothing when it cannot be
  // opened, with why in `failure` and the database library's text, if any, in `detail`.
  static std::unique_ptr<DatabaseFile> Open(HostFileSystem& files, const std::string& hostPath,
                                            Failure& failure, std::string& detail);

  // A new, empty SQLite database at `hostPath`; nothing when a file is there already or the
  // folder cannot be written, with the reason in `detail`.
  static std::unique_ptr<DatabaseFile> Create(HostFileSystem& files, const std::string& hostPath,
                                              std::string& detail);

  // Attaches the SQLite database at `hostPath` under the schema name `schema`, on the same terms
  // as Open: only an existing SQLite database, read and write, never created.
  Failure Attach(HostFileSystem& files, const std::string& hostPath, const std::string& schema,
                 std::string& detail);

  // Takes over an open handle (or none).
  explicit DatabaseFile(sqlite3* handle) : handle_(handle) {}
  ~DatabaseFile();
  DatabaseFile(const DatabaseFile&) = delete;
  DatabaseFile& operator=(const DatabaseFile&) = delete;

  sqlite3* Handle() const { return handle_; }

 private:
  // Reads the schema of `schema` ("main" or an attachment) with the wait its file is due; a
  // file found held is remembered (and forgotten once it opens again). An SQLite result code.
  int CheckSchema(const std::string& hostPath, const std::string& schema);
  // Runs `step` (which answers an SQLite result code) with that wait.
  int WaitingFor(const std::string& hostPath, const std::function<int()>& step);

  sqlite3* handle_;
};

}  // namespace velmora
