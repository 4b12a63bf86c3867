// The component topic: are the data access objects the article-management product works with
// registered and can they be created?
#include "info/clsInformation.h"

#include "base/Guard.h"
#include "db/JetError.h"
#include "db/ProgIds.h"
#include "platform/registry/modMainRegistry.h"

namespace velmora {
namespace {

constexpr const char* kAdvice =
    "Die Registrierungs-Datenbank-Einträge für die Microsoft-Datenbank-Objekte sind nicht "
    "vollständig bzw. nicht aktuell. Sie können das Programm MDAC.EXE von der "
    "Karomat-StartUp-CD ausführen, um dieses Problem zu lösen. Dieses Programm installiert die "
    "Datenbank-Objekte von Microsoft. Bitte prüfen Sie zuvor, ob die aktuelle Version mit "
    "eventuell installieren Anwendungen anderer Hersteller kompatibel ist (die Hersteller dieser "
    "Software sollten diese Frage beantworten können).";

}  // namespace

// Checks in order the ClassName key under the classes root, its CurVer subkey, and whether this
// library provides the ProgID and the server file the machine registry names for it exists; the
// first failure writes one status line and returns false.
bool clsInformation::ClassRegistered(const std::string& ComponentDescription,
                                     const std::string& ClassName, const std::string& VersionInfo,
                                     const std::string& VersionInfo2) {
  vlmRegistry registry(services_.app.MachineRegistry());
  vlmRegistry::Args args;
  args.MainKey = hkey::ClassesRoot;
  args.WriteBack = 0;
  args.KeyPath = ClassName;
  // An empty value for the key itself counts as the class not being installed.
  if (registry.Value("", "", args).empty()) {
    Out().Status(ClassName + " not Found => " + ComponentDescription + " NOT INSTALLED", "", false);
    return false;
  }
  args.KeyPath = ClassName + "\\CurVer";
  const std::string current = registry.Value("", "", args);
  if (current.empty()) {
    Out().Status(
        ClassName + "\\CurVer not Found => " + ComponentDescription + " NOT CORRECTLY INSTALLED",
        "", false);
    return false;
  }
  // A current version matching neither given one is only reported; the check goes on and can still
  // pass.
  if (current != VersionInfo && current != VersionInfo2) {
    Out().Status(ClassName + "-Version : " + current, "", false);
  }
  // Creating the object by its ProgID: this library provides the data access objects, where the
  // machine registers them as COM would need it: a class ID whose server file is there.
  const std::string server = modMain::FileByProgID(services_.app.MachineRegistry(), ClassName);
  // All three failures give the same cannot-create error, so the line does not tell which one it
  // was.
  if (!ProgIds::Provided(ClassName) || server.empty() ||
      !services_.app.gFileUtility->FileExist(server)) {
    const DbError error = JetError::CannotCreate();
    Out().Status(
        ClassName + " NOT CREATABLE : (" + std::to_string(error.number) + ")" + error.description,
        "", false);
    return false;
  }
  return true;
}

int32_t clsInformation::ADOFunction() {
  Guard guard(kComponent, "ADOFunction", this);
  Out().Header("ADO-GENERIC-TEST");
  struct Component {
    const char* description;
    const char* name;
  };
  static constexpr Component kComponents[] = {{"ADO", "ADODB.Recordset"},
                                              {"ADO", "ADODB.Connection"},
                                              {"ADOX", "ADOX.Catalog"},
                                              {"JRO", "JRO.JetEngine"}};
  bool all = true;
  for (const Component& component : kComponents) {
    const std::string name = component.name;
    bool registered = false;
    // registered starts false, so a check the guard cuts short counts as a failure.
    guard.Do([&] {
      // Each ProgID is accepted with the CurVer name plus ".2.5" or ".2.6", such as
      // ADODB.Recordset.2.6.
      registered = ClassRegistered(component.description, name, name + ".2.5", name + ".2.6");
    });
    // The loop does not stop at a failure, so every component writes its own lines before the
    // single verdict.
    all = registered && all;
  }
  if (all) {
    Out().Status("====> lOk <====", "", true);
  } else {
    Out().Status("====> FAILED <====", "", false);
    Out().Status(kAdvice, "", false);
  }
  // The result is 0 whatever the outcome; the verdict is only in the report.
  return 0;
}

}  // namespace velmora
