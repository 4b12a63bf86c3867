#pragma once

#include <memory>
#include <optional>
#include <string>

#include "db/Connection.h"
#include "db/IVLMCON.h"
#include "db/Recordset.h"

namespace velmora {

// IVLMCON over one Connection of this library. Every error of the connection goes to the error
// service with its number, text, the operation and the statement.
class vlmCONADO : public IVLMCON {
 public:
  // Values longer than this are written through an update of the first record.
  static constexpr size_t kLongValue = 7000;
  // RecInsertSQL's error when it cannot tell the table of the new record.
  static constexpr int32_t kNoTable = 100000;

  explicit vlmCONADO(const PathMap& paths) : connection_(paths) {}

  int32_t DataBaseType() const override { return databaseType_; }
  bool Caching(int32_t object) const override { return object == 1; }
  void Caching(int32_t, bool) override {}
  std::string ConnectionString() const override { return text_; }
  void ConnectionString(const std::string& text) override;
  bool Debugging() const override { return false; }
  void Debugging(bool) override {}

  bool SQLExecute(const std::string& SQL, int64_t& RecordsAffected) override;
  bool RecUpdate(const std::string& Fields, const std::string& Values, const std::string& Table,
                 const std::string& Where, bool Immediate, int64_t& RecordsAffected) override;
  bool RecUpdateSQL(const std::string& SQL, bool Immediate, int64_t& RecordsAffected) override;
  bool RecDelete(const std::string& Table, const std::string& Where,
                 int64_t& RecordsAffected) override;
  bool RecInsert(const std::string& Fields, const std::string& Values, const std::string& Table,
                 std::string& ID, bool Immediate) override;
  bool RecInsertSQL(const std::string& SQL, std::string& ID, bool Immediate,
                    const std::string& TableHint) override;
  bool RecReceive(std::string& Rec, const std::string& Fields, const std::string& Table,
                  const std::string& Where, const std::string& OrderBy) override;
  bool RecReceiveEx(std::string& Rec, const std::string& Fields, const std::string& Table,
                    const std::string& Where, bool WithFieldNames, int64_t* RecordCount) override;
  bool RecReceiveSQL(std::string& Rec, const std::string& SQL) override;
  Table RecReceiveSQLArray(const std::string& SQL) override;
  Table RecReceiveSQLArrayFLDs(std::vector<std::string>& FieldNames, const std::string& SQL,
                               bool FillFields) override;
  bool RecReceiveSQLEx(std::string& Rec, const std::string& SQL, bool WithFieldNames,
                       int64_t* RecordCount) override;
  std::string FieldValue(const std::string& Field, const std::string& Table,
                         const std::string& Where, int32_t& ErrorCode) override;
  void FieldValue(const std::string& Field, const std::string& Table, const std::string& Where,
                  int32_t& ErrorCode, const std::string& Value) override;
  std::string FieldValueSQL(const std::string& SQL, int32_t& ErrorCode) override;
  std::string FieldValueUnique(const std::string& Field, const std::string& Table,
                               const std::string& FlagField, int32_t& ErrorCode) override;
  int32_t DatabaseCheck(int32_t) override { return 1; }
  int32_t DatabaseMaintenance(int32_t) override { return 1; }

  bool TransactionOpen();
  bool TransactionCommit();
  bool TransactionRollback();
  // The text for use inside a quoted SQL literal: every "'" doubled.
  static std::string BuildSQLArgument(const std::string& Text);
  // A value as an SQL literal: a plain number as it is, NULL (in any case) as NULL, anything
  // else quoted.
  static std::string Literal(const std::string& value);

  // How RecInsertSQL finds a new record's key: 0 not known yet, -1 @@IDENTITY, 1 the highest
  // value of the key column.
  int32_t IdentityMode() const { return identityMode_; }

 private:
  // Reports the connection's errors; false when there were none.
  bool ReportErrors(const std::string& context, const std::string& procedure,
                    const std::string& statement) const;
  // The records of a query, open and read-only; nothing (and the errors reported) when it
  // cannot run.
  std::unique_ptr<Recordset> OpenRS(const std::string& SQL);
  // Every record as text, CR after each, and how many there were.
  static std::string Clip(Recordset& records, int64_t& count);
  std::string Identity();
  std::string KeyColumn(const std::string& table);

  Connection connection_;
  // The text last given, also when it did not open.
  std::string text_;
  int32_t databaseType_ = 0;
  int32_t identityMode_ = 0;
};

}  // namespace velmora
