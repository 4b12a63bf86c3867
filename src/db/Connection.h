#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/DbError.h"
#include "db/Session.h"
#include "platform/files/PathMap.h"

namespace velmora {

// A connection to a database, described by a connection string in ODBC or OLE DB form whose
// Windows paths name files of the machine. The Access driver and the Jet provider names open
// the products' SQLite databases; every other driver is reached through the ODBC driver
// manager. Every operation starts a fresh error list; a failed one leaves its errors there.
class Connection {
 public:
  explicit Connection(const PathMap& paths) : paths_(paths) {}

  bool Open(const std::string& text);
  void Close();
  bool IsOpen() const { return session_ != nullptr; }
  // The text of the open connection; "" when closed.
  const std::string& Text() const { return text_; }

  // Runs a statement; the records it changed (-1 for a statement that changes none by its
  // kind), nothing when it failed.
  std::optional<int64_t> Execute(const std::string& sql);
  // Sets the field of the first record the condition selects, the value passed as it is.
  std::optional<int64_t> UpdateFirst(const std::string& table, const std::string& field,
                                     const std::string& where, const std::string& value);
  bool BeginTrans();
  // A transaction that holds the write lock from its start, so that what it reads stays as
  // read until it commits.
  bool BeginWriteTrans();
  bool CommitTrans();
  bool RollbackTrans();
  // "DBMS Name", "DBMS Version"; "" when closed or unknown.
  std::string Property(std::string_view name) const;

  const std::vector<DbError>& Errors() const { return errors_; }
  void ClearErrors() { errors_.clear(); }

  // For the recordsets and catalogs on this connection: the open session, or nothing with the
  // closed-object error added.
  Session* Use();
  std::vector<DbError>& ErrorList() { return errors_; }
  // The open session, shared with what reads from it: a recordset keeps reading safely when
  // the connection is closed or opened anew meanwhile.
  std::shared_ptr<Session> Shared() const { return session_; }

 private:
  bool Step(Session::Step step);

  const PathMap& paths_;
  std::shared_ptr<Session> session_;
  std::string text_;
  std::vector<DbError> errors_;
};

}  // namespace velmora
