#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The few constructs of Access SQL that SQLite spells differently, rewritten for SQLite:
// - "SELECT [DISTINCT] TOP n …" at the start of a statement becomes "SELECT [DISTINCT] … LIMIT n"
//   (a TOP inside a sub-select is left alone);
// - "@@IDENTITY" becomes "jet_identity()", the last AutoNumber this connection made (a function
//   the session provides).
// Everything else SQLite reads as Access does (Count(*), Max(…), [bracketed names], sub-selects
// with an alias). Text in quotes or brackets is never touched.
class AccessSql {
 public:
  // The statement for SQLite; nothing when it holds more than one statement (text after a ";"
  // that ends the first).
  static std::optional<std::string> ForSqlite(std::string_view statement);
  static constexpr const char* kIdentityFunction = "jet_identity";
};

}  // namespace velmora
