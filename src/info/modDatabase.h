#pragma once

#include <memory>
#include <optional>
#include <string>

#include "db/Connection.h"
#include "db/DbError.h"
#include "platform/files/PathMap.h"

namespace velmora::modDatabase {

// The folder as the database routines use it: trimmed, and ending with "\" unless empty.
std::string FolderPath(const std::string& path);

// The Access driver's text for `database` in `path`, with the workgroup file (when given) in
// the same folder. `withDefaultDir` adds DefaultDir, empty or not. Values that
// would change the text's meaning (a ";" in a password, say) are enclosed so they stay values.
std::string OdbcText(const std::string& path, const std::string& database,
                     const std::string& workgroup, const std::string& user,
                     const std::string& password, bool withDefaultDir = true);

// The first field of the first record of "SELECT field FROM table [WHERE where]" as text; ""
// when there is none or the query failed. A failure is never raised; it lands in `error`.
std::string GetDBField(const PathMap& paths, const std::string& path, const std::string& database,
                       const std::string& table, const std::string& field, const std::string& where,
                       const std::string& workgroup, const std::string& user,
                       const std::string& password, std::optional<DbError>* error = nullptr);

// Runs "UPDATE table SET field = value WHERE where" on `connection` (opened for `database` when
// it is empty, reused as it is otherwise) and returns the records changed as text, "0" when the
// statement failed. Unless `keepOpen`, the connection is closed and emptied afterwards.
std::string SetDBField(const PathMap& paths, const std::string& value, const std::string& path,
                       const std::string& database, const std::string& table,
                       const std::string& field, const std::string& where,
                       const std::string& workgroup, const std::string& user,
                       const std::string& password, bool linked,
                       std::unique_ptr<Connection>& connection, bool keepOpen);

}  // namespace velmora::modDatabase
