/*
 * Lists the ADO, ADOX and JRO classes this library serves, built once on first use. Both questions
 * about them are answered from that one list: what a machine registers for them, and whether a
 * ProgID names one of them.
 */
#include "db/ProgIds.h"

#include "base/TextCompare.h"

namespace velmora {

const std::vector<ProgIds::Entry>& ProgIds::All() {
  static const std::vector<Entry> entries = {
      {"ADODB.Recordset", "ADODB.Recordset.2.6", "ADODB.Recordset",
       "{6E3C1A01-5B2D-4C7E-9A10-56C0D1E2F301}"},
      {"ADODB.Connection", "ADODB.Connection.2.6", "ADODB.Connection",
       "{6E3C1A01-5B2D-4C7E-9A10-56C0D1E2F302}"},
      {"ADOX.Catalog", "ADOX.Catalog.2.6", "ADOX.Catalog",
       "{6E3C1A01-5B2D-4C7E-9A10-56C0D1E2F303}"},
      {"JRO.JetEngine", "JRO.JetEngine.2.6", "JRO.JetEngine",
       "{6E3C1A01-5B2D-4C7E-9A10-56C0D1E2F304}"},
  };
  return entries;
}

std::vector<ClassRegistration> ProgIds::Registrations() {
  std::vector<ClassRegistration> classes;
  for (const Entry& entry : All()) {
    classes.push_back({entry.progId, entry.current, entry.name, entry.classId, kServer});
  }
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
