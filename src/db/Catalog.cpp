/*
 * Table lookups through the connection's session, each one starting a fresh error list.
 */
#include "db/Catalog.h"

#include "base/TextCompare.h"
#include "db/JetError.h"

namespace velmora {

std::optional<std::string> Catalog::TableProperty(const std::string& table,
                                                  const std::string& property) {
  Session* session = connection_.Use();
  if (!session) return std::nullopt;
  // Only the link-datasource property, matched under TextCompareMode, is known; any other name
  // adds an item-not-found error.
  if (CompareText(property, kLinkDatasource, TextCompareMode) != 0) {
    connection_.ErrorList().push_back(JetError::ItemNotFound());
    return std::nullopt;
  }
  return session->LinkDatasource(table, connection_.ErrorList());
}

std::vector<std::string> Catalog::Tables() {
  Session* session = connection_.Use();
  return session ? session->TableNames(connection_.ErrorList()) : std::vector<std::string>();
}

}  // namespace velmora
