#pragma once

#include <mutex>

#include "Index.h"

struct pg_conn;

namespace velmora::server {

// The index in a PostgreSQL database that instances on several hosts share. The address never
// carries the password: libpq takes it from its password file. Every wait for the database
// server has a limit (10 s to connect, 30 s for a statement or a lock); a connection the
// server dropped is made anew. Statements of several threads take turns on the one connection.
class PostgresIndex : public Index {
 public:
  // Throws std::runtime_error when the database cannot be reached or the address is refused.
  explicit PostgresIndex(const std::string& address);
  ~PostgresIndex() override;

  Dialect Kind() const override { return Dialect::PostgreSQL; }
  std::unique_ptr<Query> Prepare(const std::string& sql) override;
  void Execute(const std::string& sql) override;
  void Begin() override { Execute("BEGIN"); }
  void Rollback() noexcept override;

  // The statement with ?N written as PostgreSQL's $N (outside quoted texts).
  static std::string Numbered(const std::string& sql);

 private:
  friend class PostgresQuery;
  // Both with the mutex held.
  void Limit();
  void Reconnect();
  pg_conn* connection_ = nullptr;
  std::mutex mutex_;
};

}  // namespace velmora::server
