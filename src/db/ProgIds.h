#pragma once

#include <string_view>
#include <vector>

#include "platform/machine/Machine.h"

namespace velmora {

// The data access objects this library provides, by the ProgIDs the products create them by.
class ProgIds {
 public:
  struct Entry {
    const char* progId;   // "ADODB.Connection"
    const char* current;  // the version ProgID a machine registers as its CurVer
    const char* name;     // the class's description, the ProgID's default value
    const char* classId;  // the class ID a machine registers for it
  };
  // The file below C: that a machine registers as the classes' server.
  static constexpr const char* kServer = "windows\\system32\\vlmdao.dll";

  static const std::vector<Entry>& All();
  // What a new machine registers for them.
  static std::vector<ClassRegistration> Registrations();
  // True when the ProgID (its version-independent or versioned form, without regard to case)
  // names an object of this library.
  static bool Provided(std::string_view progId);
};

}  // namespace velmora
