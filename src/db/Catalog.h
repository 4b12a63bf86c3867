#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/Connection.h"

namespace velmora {

// The tables of a connection's database and their properties. Its failures are in the
// connection's error list.
class Catalog {
 public:
  static constexpr const char* kLinkDatasource = "Jet OLEDB:Link Datasource";

  explicit Catalog(Connection& connection) : connection_(connection) {}

  // A property of a table: "Jet OLEDB:Link Datasource" is the database a linked table points
  // to ("" for a table of the database itself). Nothing for an unknown table or property.
  std::optional<std::string> TableProperty(const std::string& table, const std::string& property);
  // The names of the tables, the linked ones last.
  std::vector<std::string> Tables();

 private:
  Connection& connection_;
};

}  // namespace velmora
