#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/ConnectionString.h"
#include "db/Session.h"
#include "platform/files/PathMap.h"

namespace velmora {

// The provider for every driver but Access's: the ODBC driver manager with the driver the text
// names. The SQL goes to the driver as it is written. Windows paths among the values that name
// files (DBQ, Database, Data Source, DefaultDir) are given to the driver as the machine's host
// paths. Only errors fail an operation: a success with information (a warning) does not.
class OdbcSession : public Session {
 public:
  // Longer values are cut there rather than read into memory whole.
  static constexpr size_t kMaxValueBytes = 16 * 1024 * 1024;
  // Seconds a login and a statement may take.
  static constexpr unsigned long kLoginSeconds = 10;
  static constexpr unsigned long kQuerySeconds = 60;

  static std::unique_ptr<OdbcSession> Open(const ConnectionString& text, const PathMap& paths,
                                           std::vector<DbError>& errors);
  ~OdbcSession() override;

  std::unique_ptr<Cursor> Query(const std::string& sql, std::vector<DbError>& errors) override;
  std::optional<int64_t> Execute(const std::string& sql, std::vector<DbError>& errors) override;
  std::optional<int64_t> UpdateFirst(const std::string& table, const std::string& field,
                                     const std::string& where, const std::string& value,
                                     std::vector<DbError>& errors) override;
  bool Transaction(Step step, std::vector<DbError>& errors) override;
  std::string Property(std::string_view name) const override;
  std::optional<std::string> LinkDatasource(const std::string& table,
                                            std::vector<DbError>& errors) override;
  std::vector<std::string> TableNames(std::vector<DbError>& errors) override;

  // The errors the driver reports for a handle, each as ADO shows a provider's error.
  static void AddErrors(short type, void* handle, std::vector<DbError>& errors);

 private:
  OdbcSession(void* environment, void* connection)
      : environment_(environment), connection_(connection) {}
  // A statement handle with its time limit; nothing, with the errors added, when none is had.
  void* NewStatement(std::vector<DbError>& errors) const;
  // Runs a statement on a handle; false with the errors added when it failed.
  bool Run(void* statement, const std::string& sql, std::vector<DbError>& errors) const;

  void* environment_;
  void* connection_;
  bool inTransaction_ = false;
};

}  // namespace velmora
