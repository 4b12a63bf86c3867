#include "db/DatabaseFile.h"

#include <sqlite3.h>

#include <cctype>
#include <functional>
#include <mutex>
#include <set>

#include "db/SqlArgument.h"

#include <string_view>

namespace velmora {
namespace {

constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};
// An Access file names its engine in the bytes after its first four.
constexpr std::string_view kJetHeader{"Standard Jet DB\0", 16};
constexpr std::string_view kAceHeader{"Standard ACE DB\0", 16};
constexpr size_t kHeaderBytes = 20;

// A host path as the path of a "file:" URI: every byte but the unreserved ones and "/" escaped.
std::string UriPath(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri;
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

// The files found held by another connection, by host path: the one memory the opens of a run
// share, so that only the first open of a held file waits.
class HeldFiles {
 public:
  static bool Known(const std::string& hostPath) {
    const std::lock_guard lock(mutex_);
    return held_.contains(hostPath);
  }
  static void Note(const std::string& hostPath, bool held) {
    const std::lock_guard lock(mutex_);
    if (held) {
      held_.insert(hostPath);
    } else {
      held_.erase(hostPath);
    }
  }

 private:
  static inline std::mutex mutex_;
  static inline std::set<std::string> held_;
};

}  // namespace

int DatabaseFile::WaitingFor(const std::string& hostPath, const std::function<int()>& step) {
  sqlite3_busy_timeout(handle_, HeldFiles::Known(hostPath) ? 0 : kOpenWaitMilliseconds);
  const int result = step();
  sqlite3_busy_timeout(handle_, kBusyMilliseconds);
  HeldFiles::Note(hostPath, result == SQLITE_BUSY);
  return result;
}

int DatabaseFile::CheckSchema(const std::string& hostPath, const std::string& schema) {
  const std::string sql = "SELECT count(*) FROM " + QuotedName(schema) + ".sqlite_master";
  return WaitingFor(hostPath,
                    [&] { return sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, nullptr); });
}

DatabaseFile::Format DatabaseFile::FormatOf(HostFileSystem& files, const std::string& hostPath) {
  if (files.KindOf(hostPath) == HostFileSystem::Kind::Missing) return Format::Missing;
  int error = 0;
  const auto file = files.OpenToRead(hostPath, error);
  if (!file) return Format::Unreadable;
  char bytes[kHeaderBytes] = {};
  const int64_t read = file->ReadFully(0, bytes, kHeaderBytes);
  if (read < 0) return Format::Unreadable;
  const size_t got = static_cast<size_t>(read);
  const std::string_view header(bytes, got);
  if (header.starts_with(kSqliteHeader)) return Format::Sqlite;
  if (got == kHeaderBytes && (header.substr(4) == kJetHeader || header.substr(4) == kAceHeader)) {
    return Format::Jet;
  }
  return Format::Other;
}

std::unique_ptr<DatabaseFile> DatabaseFile::Open(HostFileSystem& files, const std::string& hostPath,
                                                 Failure& failure, std::string& detail) {
  detail.clear();
  switch (FormatOf(files, hostPath)) {
    case Format::Missing:
      failure = Failure::Missing;
      return nullptr;
    case Format::Jet:
      failure = Failure::JetFormat;
      detail = kJetFormatText;
      return nullptr;
    case Format::Sqlite:
      break;
    case Format::Unreadable:
      failure = Failure::CannotOpen;
      return nullptr;
    default:
      failure = Failure::NotADatabase;
      return nullptr;
  }
  sqlite3* handle = nullptr;
  // Read and write, never create. A host path is absolute, so it is never read as a URI; URIs
  // are allowed for the attachments, which name their mode in one.
  const int opened =
      sqlite3_open_v2(hostPath.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr);
  auto database = std::make_unique<DatabaseFile>(handle);
  if (opened != SQLITE_OK) {
    failure = Failure::CannotOpen;
    detail = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(opened);
    return nullptr;
  }
  // A damaged file shows itself only when its schema is read.
  const int checked = database->CheckSchema(hostPath, "main");
  if (checked != SQLITE_OK) {
    failure = checked == SQLITE_BUSY                                  ? Failure::Locked
              : checked == SQLITE_NOTADB || checked == SQLITE_CORRUPT ? Failure::NotADatabase
                                                                      : Failure::CannotOpen;
    detail = sqlite3_errmsg(handle);
    return nullptr;
  }
  failure = Failure::None;
  return database;
}

std::unique_ptr<DatabaseFile> DatabaseFile::Create(HostFileSystem& files,
                                                   const std::string& hostPath,
                                                   std::string& detail) {
  sqlite3* handle = nullptr;
  // SQLite opens an existing file too: the new, empty file is made exclusively first.
  if (const int error = files.CreateOnce(hostPath, ""); error != 0) {
    detail = HostFileSystem::ErrorText(error);
    return nullptr;
  }
  const int opened = sqlite3_open_v2(hostPath.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr);
  auto database = std::make_unique<DatabaseFile>(handle);
  // SQLite writes nothing until asked to: the header is written now, so that the new file is
  // a database from the start.
  if (opened != SQLITE_OK ||
      sqlite3_exec(handle, "PRAGMA user_version = 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
    detail = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(opened);
    // The file this call made is no database: it goes again, with what SQLite left beside it.
    database.reset();
    files.Remove(hostPath);
    files.Remove(hostPath + "-journal");
    return nullptr;
  }
  return database;
}

DatabaseFile::Failure DatabaseFile::Attach(HostFileSystem& files, const std::string& hostPath,
                                           const std::string& schema, std::string& detail) {
  detail.clear();
  switch (FormatOf(files, hostPath)) {
    case Format::Missing:
      return Failure::Missing;
    case Format::Jet:
      detail = kJetFormatText;
      return Failure::JetFormat;
    case Format::Sqlite:
      break;
    case Format::Unreadable:
      return Failure::CannotOpen;
    default:
      return Failure::NotADatabase;
  }
  // mode=rw: should the file vanish meanwhile, SQLite fails rather than make an empty one.
  std::string uri = "file:" + UriPath(hostPath) + "?mode=rw";
  sqlite3_stmt* statement = nullptr;
  const std::string sql = "ATTACH DATABASE ?1 AS " + QuotedName(schema);
  if (sqlite3_prepare_v2(handle_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    detail = sqlite3_errmsg(handle_);
    return Failure::CannotOpen;
  }
  sqlite3_bind_text(statement, 1, uri.data(), static_cast<int>(uri.size()), SQLITE_STATIC);
  const int attached = WaitingFor(hostPath, [statement] { return sqlite3_step(statement); });
  sqlite3_finalize(statement);
  if (attached != SQLITE_DONE) {
    detail = sqlite3_errmsg(handle_);
    return attached == SQLITE_BUSY                                   ? Failure::Locked
           : attached == SQLITE_NOTADB || attached == SQLITE_CORRUPT ? Failure::NotADatabase
                                                                     : Failure::CannotOpen;
  }
  if (const int checked = CheckSchema(hostPath, schema); checked != SQLITE_OK) {
    detail = sqlite3_errmsg(handle_);
    const std::string detach = "DETACH DATABASE " + QuotedName(schema);
    sqlite3_exec(handle_, detach.c_str(), nullptr, nullptr, nullptr);
    return checked == SQLITE_BUSY ? Failure::Locked : Failure::NotADatabase;
  }
  return Failure::None;
}

DatabaseFile::~DatabaseFile() {
  sqlite3_close_v2(handle_);
}

}  // namespace velmora
