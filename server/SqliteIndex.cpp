#include "SqliteIndex.h"

#include "NoRoom.h"

#include <chrono>
#include <thread>

#include <sqlite3.h>

#include <stdexcept>

namespace velmora::server {
namespace {

// A full disk is no room in the store; anything else a failure of the index.
[[noreturn]] void Fail(sqlite3* db, const std::string& message) {
  if ((sqlite3_extended_errcode(db) & 0xff) == SQLITE_FULL) throw NoRoom(message);
  throw Index::Failure(message);
}

class SqliteQuery : public Index::Query {
 public:
  SqliteQuery(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db));
    }
  }
  ~SqliteQuery() override { sqlite3_finalize(statement_); }

  Query& Bind(int index, const std::string& text) override {
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
    return *this;
  }
  Query& Bind(int index, int64_t number) override {
    sqlite3_bind_int64(statement_, index, number);
    return *this;
  }
  bool Step() override {
    const int result = sqlite3_step(statement_);
    if (result != SQLITE_ROW && result != SQLITE_DONE) {
      Fail(sqlite3_db_handle(statement_), sqlite3_errmsg(sqlite3_db_handle(statement_)));
    }
    return result == SQLITE_ROW;
  }
  std::string Text(int column) const override {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // Texts may hold NUL characters: all their bytes count.
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string();
  }
  int64_t Number(int column) const override { return sqlite3_column_int64(statement_, column); }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace

SqliteIndex::SqliteIndex(const std::string& dataFolder) {
  const int opened = sqlite3_open((dataFolder + "/submissions.db").c_str(), &db_);
  if (opened == SQLITE_OK) {
    sqlite3_busy_timeout(db_, 5000);
    // Each commit is on the disk when it returns; the log lets commits cost one sync each.
    // A new index turns to the log under a lock that the busy wait does not cover: another
    // process opening it at the same moment is waited for here.
    for (int tries = 0; tries < 100; ++tries) {
      const int result = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;",
                                      nullptr, nullptr, nullptr);
      if (result == SQLITE_OK) return;
      if (result != SQLITE_BUSY) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
  sqlite3_close(db_);
  throw std::runtime_error("cannot open the index in " + dataFolder + ": " + reason);
}

SqliteIndex::~SqliteIndex() {
  sqlite3_close(db_);
}

std::unique_ptr<Index::Query> SqliteIndex::Prepare(const std::string& sql) {
  return std::make_unique<SqliteQuery>(db_, sql);
}

void SqliteIndex::Execute(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "SQL failed";
    sqlite3_free(error);
    Fail(db_, message);
  }
}

void SqliteIndex::Rollback() noexcept {
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace velmora::server
