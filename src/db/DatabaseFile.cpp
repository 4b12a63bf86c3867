#include "db/DatabaseFile.h"

#include <sqlite3.h>

#include <string_view>

namespace velmora {
namespace {

constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};
// An Access file names its engine in the bytes after its first four.
constexpr std::string_view kJetHeader{"Standard Jet DB\0", 16};
constexpr std::string_view kAceHeader{"Standard ACE DB\0", 16};
constexpr size_t kHeaderBytes = 20;

}  // namespace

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
  // Read and write, never create; the path is taken as it is, never as a URI.
  const int opened = sqlite3_open_v2(hostPath.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr);
  auto database = std::make_unique<DatabaseFile>(handle);
  if (opened != SQLITE_OK) {
    failure = Failure::CannotOpen;
    detail = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(opened);
    return nullptr;
  }
  sqlite3_busy_timeout(handle, kBusyMilliseconds);
  // A damaged file shows itself only when its schema is read.
  const int checked = sqlite3_exec(handle, "PRAGMA schema_version", nullptr, nullptr, nullptr);
  if (checked != SQLITE_OK) {
    failure = checked == SQLITE_NOTADB || checked == SQLITE_CORRUPT ? Failure::NotADatabase
                                                                    : Failure::CannotOpen;
    detail = sqlite3_errmsg(handle);
    return nullptr;
  }
  failure = Failure::None;
  return database;
}

DatabaseFile::~DatabaseFile() {
  sqlite3_close_v2(handle_);
}

}  // namespace velmora
