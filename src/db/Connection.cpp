/*
 * Holds one shared session, opened by Open for a parsed connection string and dropped by Close.
 * Each operation gets the session through Use, which first clears the error list, so the errors
 * describe the latest such call.
 */
#include "db/Connection.h"

#include "db/ConnectionString.h"
#include "db/JetError.h"
#include "db/OdbcSession.h"
#include "db/SqliteSession.h"

namespace velmora {

bool Connection::Open(const std::string& text) {
  // Closing first also clears the errors, so a failed Open leaves only its own errors and no
  // earlier session.
  Close();
  std::string malformed;
  const std::optional<ConnectionString> parsed = ConnectionString::Parse(text, &malformed);
  if (!parsed) {
    errors_.push_back(JetError::Refused("Malformed connection string: " + malformed));
    return false;
  }
  // Jet names go to the SQLite session and every other string goes to ODBC; the session adds its
  // own errors when it cannot open.
  if (parsed->IsJet()) {
    session_ = SqliteSession::Open(*parsed, paths_, errors_);
  } else {
    session_ = OdbcSession::Open(*parsed, paths_, errors_);
  }
  // The text is kept only for an opened session, so Text stays empty after a failure.
  if (session_) text_ = text;
  return IsOpen();
}

void Connection::Close() {
  session_.reset();
  text_.clear();
  errors_.clear();
}

Session* Connection::Use() {
  errors_.clear();
  if (!session_) errors_.push_back(JetError::NotOpen());
  return session_.get();
}

std::optional<int64_t> Connection::Execute(const std::string& sql) {
  Session* session = Use();
  return session ? session->Execute(sql, errors_) : std::nullopt;
}

std::optional<int64_t> Connection::UpdateFirst(const std::string& table, const std::string& field,
                                               const std::string& where, const std::string& value) {
  Session* session = Use();
  return session ? session->UpdateFirst(table, field, where, value, errors_) : std::nullopt;
}

bool Connection::Step(Session::Step step) {
  Session* session = Use();
  return session && session->Transaction(step, errors_);
}

bool Connection::BeginTrans() {
  return Step(Session::Step::Begin);
}

bool Connection::BeginWriteTrans() {
  return Step(Session::Step::BeginForWriting);
}

bool Connection::CommitTrans() {
  return Step(Session::Step::Commit);
}

bool Connection::RollbackTrans() {
  return Step(Session::Step::Rollback);
}

// Reads the session directly instead of through Use, so the error list stays as it was.
std::string Connection::Property(std::string_view name) const {
  return session_ ? session_->Property(name) : std::string();
}

}  // namespace velmora
