#include "Index.h"

#include <sqlite3.h>

#include <stdexcept>

namespace velmora::server {

Index::Index(const std::string& dataFolder, const char* schema) {
  const int opened = sqlite3_open((dataFolder + "/submissions.db").c_str(), &db_);
  if (opened == SQLITE_OK) {
    sqlite3_busy_timeout(db_, 5000);
    if (sqlite3_exec(db_, schema, nullptr, nullptr, nullptr) == SQLITE_OK) return;
  }
  const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
  sqlite3_close(db_);
  throw std::runtime_error("cannot open the index in " + dataFolder + ": " + reason);
}

Index::~Index() {
  sqlite3_close(db_);
}

Index::Statement::Statement(sqlite3* db, const char* sql) {
  if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
    throw std::runtime_error(sqlite3_errmsg(db));
  }
}

Index::Statement::~Statement() {
  sqlite3_finalize(statement_);
}

Index::Statement& Index::Statement::Bind(int index, const std::string& text) {
  sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
  return *this;
}

Index::Statement& Index::Statement::Bind(int index, int64_t number) {
  sqlite3_bind_int64(statement_, index, number);
  return *this;
}

bool Index::Statement::Step() {
  const int result = sqlite3_step(statement_);
  if (result != SQLITE_ROW && result != SQLITE_DONE) {
    throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(statement_)));
  }
  return result == SQLITE_ROW;
}

std::string Index::Statement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  // Texts may hold NUL characters: all their bytes count.
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement_, column)))
              : std::string();
}

int64_t Index::Statement::Number(int column) const {
  return sqlite3_column_int64(statement_, column);
}

}  // namespace velmora::server
