/*
 * Runs the index on PostgreSQL through libpq over one connection, guarded by a mutex that each
 * statement holds while it runs. Prepare rewrites the ?N parameters as $N and returns a
 * PostgresQuery. The query gathers its bound values as text, runs the statement with PQexecParams
 * at its first Step, and then reads rows from the result it holds. Execute and the queries first
 * reconnect when the connection has gone bad, and the time limits are set again after a successful
 * reset.
 */
#include "PostgresIndex.h"

#include <libpq-fe.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace velmora::server {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// The statement runs at its first Step and its rows are read from the result afterwards.
class PostgresQuery : public Index::Query {
 public:
  PostgresQuery(PostgresIndex& index, std::string sql)
      : index_(index), sql_(std::move(sql)), result_(nullptr, &PQclear) {}

  Query& Bind(int index, const std::string& text) override {
    // Parameters are numbered from 1. Binding index 3 first grows the list to three entries, and
    // the unset entries 1 and 2 are sent as SQL NULL.
    if (index > static_cast<int>(values_.size())) values_.resize(static_cast<size_t>(index));
    values_[static_cast<size_t>(index - 1)] = text;
    return *this;
  }
  // Every parameter goes as text, and the server infers its type because no types are passed.
  Query& Bind(int index, int64_t number) override { return Bind(index, std::to_string(number)); }

  bool Step() override {
    // The result is taken once, so bindings made after the first Step no longer take effect.
    if (!result_) Run();
    // row_ starts at -1, so the first Step moves to row 0. A command that returns no rows gives 0
    // tuples, and so false at once.
    return ++row_ < PQntuples(result_.get());
  }
  std::string Text(int column) const override {
    const char* text = PQgetvalue(result_.get(), row_, column);
    return std::string(text, static_cast<size_t>(PQgetlength(result_.get(), row_, column)));
  }
  int64_t Number(int column) const override {
    // A NULL field reads as an empty text, which strtoll turns into 0.
    return std::strtoll(PQgetvalue(result_.get(), row_, column), nullptr, 10);
  }

 private:
  void Run() {
    std::vector<const char*> values;
    for (const auto& value : values_) values.push_back(value ? value->c_str() : nullptr);
    // The lock covers both the reconnect and the execution, so statements from several threads
    // take turns on the one connection. Rows are read later without the lock.
    const std::lock_guard lock(index_.mutex_);
    index_.Reconnect();
    result_.reset(PQexecParams(index_.connection_, sql_.c_str(), static_cast<int>(values.size()),
                               nullptr, values.data(), nullptr, nullptr, 0));
    const ExecStatusType status = PQresultStatus(result_.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
      throw Index::Failure(PQerrorMessage(index_.connection_));
    }
  }

  PostgresIndex& index_;
  std::string sql_;
  std::vector<std::optional<std::string>> values_;
  Result result_;
  int row_ = -1;
};

PostgresIndex::PostgresIndex(const std::string& address) {
  char* problem = nullptr;
  PQconninfoOption* options = PQconninfoParse(address.c_str(), &problem);
  if (!options) {
    const std::string reason = problem ? problem : "out of memory";
    PQfreemem(problem);
    throw std::runtime_error("the database address is not understood: " + reason);
  }
  bool password = false;
  // PQconninfoParse lists each keyword with its value, or a null value where the address sets
  // none. A password set in any form refuses the address.
  for (const PQconninfoOption* option = options; option->keyword; ++option) {
    password = password || (std::string(option->keyword) == "password" && option->val);
  }
  PQconninfoFree(options);
  if (password) {
    throw std::runtime_error(
        "the database address holds a password: it belongs into libpq's password file");
  }
  const char* keywords[] = {"dbname", "connect_timeout", nullptr};
  const char* values[] = {address.c_str(), "10", nullptr};
  // With expand_dbname set to 1, the address passed as dbname is read as a full connection string
  // or URI, and connect_timeout bounds the wait for a connection to 10 seconds.
  connection_ = PQconnectdbParams(keywords, values, 1);
  if (!connection_ || PQstatus(connection_) != CONNECTION_OK) {
    const std::string reason = connection_ ? PQerrorMessage(connection_) : "out of memory";
    PQfinish(connection_);
    throw Failure("cannot reach the database: " + reason);
  }
  // The server's notices ("already exists, skipping") are no failures.
  PQsetNoticeProcessor(
      connection_, [](void*, const char*) {}, nullptr);
  Limit();
}

void PostgresIndex::Limit() {
  // Both settings last only for the session, which is why Reconnect runs this again after a reset.
  PQclear(PQexec(connection_, "SET statement_timeout = '30s'; SET lock_timeout = '30s'"));
}

// A connection the database server dropped (a restart, say) is made anew; the statement that
// found it broken has failed, the next ones work again.
void PostgresIndex::Reconnect() {
  // Only a connection that libpq marks bad is reset, which reopens it with the same parameters. If
  // the reset fails, the connection stays bad and the statement that follows fails with libpq's
  // message.
  if (PQstatus(connection_) != CONNECTION_BAD) return;
  PQreset(connection_);
  if (PQstatus(connection_) == CONNECTION_OK) Limit();
}

PostgresIndex::~PostgresIndex() {
  PQfinish(connection_);
}

std::string PostgresIndex::Numbered(const std::string& sql) {
  std::string numbered;
  bool quoted = false;
  for (size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    // A single quote toggles the quoted state, so a doubled quote inside a text toggles twice and
    // stays quoted. For example, "a = ?1 AND b = '?2'" becomes "a = $1 AND b = '?2'".
    if (c == '\'') quoted = !quoted;
    // A ? that is not followed by a digit is copied unchanged.
    const bool parameter = !quoted && c == '?' && i + 1 < sql.size() &&
                           std::isdigit(static_cast<unsigned char>(sql[i + 1]));
    numbered += parameter ? '$' : c;
  }
  return numbered;
}

std::unique_ptr<Index::Query> PostgresIndex::Prepare(const std::string& sql) {
  return std::make_unique<PostgresQuery>(*this, Numbered(sql));
}

void PostgresIndex::Execute(const std::string& sql) {
  const std::lock_guard lock(mutex_);
  Reconnect();
  // PQexec without parameters accepts several statements separated by semicolons, which lets
  // schemas and Limit run in one call.
  const Result result(PQexec(connection_, sql.c_str()), &PQclear);
  const ExecStatusType status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    throw Failure(PQerrorMessage(connection_));
  }
}

void PostgresIndex::Rollback() noexcept {
  const std::lock_guard lock(mutex_);
  // The result and any error are discarded, so it can be called in error paths without throwing.
  PQclear(PQexec(connection_, "ROLLBACK"));
}

}  // namespace velmora::server
