#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace velmora::server {

// A connection of its own to the server's index (submissions.db in the data folder), which
// several threads and server processes share: a writer waits up to five seconds for another.
class Index {
 public:
  // Opens the index and runs `schema` on it; throws std::runtime_error when it cannot.
  Index(const std::string& dataFolder, const char* schema);
  ~Index();
  Index(const Index&) = delete;
  Index& operator=(const Index&) = delete;

  sqlite3* Handle() const { return db_; }

  // A prepared statement that finalises itself; failures throw std::runtime_error.
  class Statement {
   public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, const std::string& text);
    Statement& Bind(int index, int64_t number);
    // True while there is a row.
    bool Step();
    std::string Text(int column) const;
    int64_t Number(int column) const;

   private:
    sqlite3_stmt* statement_ = nullptr;
  };

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace velmora::server
