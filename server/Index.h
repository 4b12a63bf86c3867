#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace velmora::server {

// A connection of its own to the server's index, which several threads and server processes
// share: SQLite (submissions.db in the data folder; a writer waits up to five seconds for
// another) or, for instances on several hosts, PostgreSQL. Statements number their parameters
// ?1, ?2, … in both.
class Index {
 public:
  enum class Dialect { SQLite, PostgreSQL };

  // A statement or the connection failed (the database server gone, a lock held too long):
  // worth trying again later. The text is for the server's log.
  struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  // Where the index is: the data folder, and a PostgreSQL address ("postgresql://host/db",
  // its password from libpq's password file) or nothing for SQLite in the data folder.
  struct Where {
    Where(std::string folder, std::string address = {})  // NOLINT: a folder alone is a place
        : dataFolder(std::move(folder)), database(std::move(address)) {}
    Where(const char* folder) : Where(std::string(folder)) {}  // NOLINT
    std::string dataFolder;
    std::string database;
  };

  // One statement's rows: it runs at the first Step. Failures throw std::runtime_error.
  class Query {
   public:
    virtual ~Query() = default;
    virtual Query& Bind(int index, const std::string& text) = 0;
    virtual Query& Bind(int index, int64_t number) = 0;
    // True while there is a row.
    virtual bool Step() = 0;
    virtual std::string Text(int column) const = 0;
    virtual int64_t Number(int column) const = 0;
  };

  // Opens the index and runs `schema` of its dialect on it; throws std::runtime_error when it
  // cannot.
  static std::unique_ptr<Index> Open(const Where& where, const std::string& sqliteSchema,
                                     const std::string& postgresSchema);

  virtual ~Index() = default;
  virtual Dialect Kind() const = 0;
  virtual std::unique_ptr<Query> Prepare(const std::string& sql) = 0;
  // Statements without parameters, several at once.
  virtual void Execute(const std::string& sql) = 0;
  // A transaction that writes: other writers wait until it ends.
  virtual void Begin() = 0;
  void Commit() { Execute("COMMIT"); }
  virtual void Rollback() noexcept = 0;

  // A prepared statement, for the old way of writing one: Statement s(index, sql).
  class Statement {
   public:
    Statement(Index& index, const std::string& sql) : query_(index.Prepare(sql)) {}
    Statement& Bind(int index, const std::string& text) {
      query_->Bind(index, text);
      return *this;
    }
    Statement& Bind(int index, int64_t number) {
      query_->Bind(index, number);
      return *this;
    }
    bool Step() { return query_->Step(); }
    std::string Text(int column) const { return query_->Text(column); }
    int64_t Number(int column) const { return query_->Number(column); }

   private:
    std::unique_ptr<Query> query_;
  };
};

}  // namespace velmora::server
