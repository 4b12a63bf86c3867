#include "db/ProgIds.h"

#include "base/TextCompare.h"

namespace velmora {

const std::vector<ProgIds::Entry>& ProgIds::All() {
  static const std::vector<Entry> entries = {
      {"ADODB.Recordset", "ADODB.Recordset.2.6", "ADODB.Recordset"},
      {"ADODB.Connection", "ADODB.Connection.2.6", "ADODB.Connection"},
      {"ADOX.Catalog", "ADOX.Catalog.2.6", "ADOX.Catalog"},
      {"JRO.JetEngine", "JRO.JetEngine.2.6", "JRO.JetEngine"},
  };
  return entries;
}

std::vector<ClassRegistration> ProgIds::Registrations() {
  std::vector<ClassRegistration> classes;
  for (const Entry& entry : All()) classes.push_back({entry.progId, entry.current, entry.name});
  return classes;
}

bool ProgIds::Provided(std::string_view progId) {
  for (const Entry& entry : All()) {
    const std::string_view plain = entry.progId;
    if (CompareText(progId, plain, TextCompareMode) == 0) return true;
    // A versioned ProgID: the plain one, a dot and a version.
    if (progId.size() > plain.size() + 1 && progId[plain.size()] == '.' &&
        CompareText(progId.substr(0, plain.size()), plain, TextCompareMode) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace velmora
