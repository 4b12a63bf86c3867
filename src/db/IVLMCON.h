#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// The library's interface to a relational database: statements as SQL text, simple SELECT,
// INSERT, UPDATE and DELETE statements built from table, field and condition texts, results as
// text (TAB between fields, CR after each record, NULL as empty text) or as text arrays indexed
// (field, record).
class IVLMCON {
 public:
  using Table = std::vector<std::vector<std::string>>;

  virtual ~IVLMCON() = default;

  // 1 for Access/Jet databases, 2 for every other system.
  virtual int32_t DataBaseType() const = 0;
  virtual bool Caching(int32_t object) const = 0;
  virtual void Caching(int32_t object, bool value) = 0;
  virtual std::string ConnectionString() const = 0;
  virtual void ConnectionString(const std::string& text) = 0;
  virtual bool Debugging() const = 0;
  virtual void Debugging(bool value) = 0;

  // True exactly when the statement failed in both of its attempts. `RecordsAffected` -1 asks
  // for no count.
  virtual bool SQLExecute(const std::string& SQL, int64_t& RecordsAffected) = 0;
  // The changes: true when the statement ran.
  virtual bool RecUpdate(const std::string& Fields, const std::string& Values,
                         const std::string& Table, const std::string& Where, bool Immediate,
                         int64_t& RecordsAffected) = 0;
  virtual bool RecUpdateSQL(const std::string& SQL, bool Immediate, int64_t& RecordsAffected) = 0;
  virtual bool RecDelete(const std::string& Table, const std::string& Where,
                         int64_t& RecordsAffected) = 0;
  virtual bool RecInsert(const std::string& Fields, const std::string& Values,
                         const std::string& Table, std::string& ID, bool Immediate) = 0;
  virtual bool RecInsertSQL(const std::string& SQL, std::string& ID, bool Immediate,
                            const std::string& TableHint) = 0;
  // The queries: true when the query ran.
  virtual bool RecReceive(std::string& Rec, const std::string& Fields, const std::string& Table,
                          const std::string& Where, const std::string& OrderBy) = 0;
  virtual bool RecReceiveEx(std::string& Rec, const std::string& Fields, const std::string& Table,
                            const std::string& Where, bool WithFieldNames,
                            int64_t* RecordCount) = 0;
  virtual bool RecReceiveSQL(std::string& Rec, const std::string& SQL) = 0;
  virtual Table RecReceiveSQLArray(const std::string& SQL) = 0;
  virtual Table RecReceiveSQLArrayFLDs(std::vector<std::string>& FieldNames, const std::string& SQL,
                                       bool FillFields) = 0;
  virtual bool RecReceiveSQLEx(std::string& Rec, const std::string& SQL, bool WithFieldNames,
                               int64_t* RecordCount) = 0;
  // Single values; `ErrorCode` 0 when it worked.
  virtual std::string FieldValue(const std::string& Field, const std::string& Table,
                                 const std::string& Where, int32_t& ErrorCode) = 0;
  virtual void FieldValue(const std::string& Field, const std::string& Table,
                          const std::string& Where, int32_t& ErrorCode,
                          const std::string& Value) = 0;
  virtual std::string FieldValueSQL(const std::string& SQL, int32_t& ErrorCode) = 0;
  virtual std::string FieldValueUnique(const std::string& Field, const std::string& Table,
                                       const std::string& FlagField, int32_t& ErrorCode) = 0;
  virtual int32_t DatabaseCheck(int32_t Level) = 0;
  virtual int32_t DatabaseMaintenance(int32_t Level) = 0;
};

}  // namespace velmora
