/*
 * Dispatches the "gen" verbs to objects created by the shared GenComponent and writes each result
 * as one line on `out`. An unmatched verb or argument count prints the usage text and returns 1.
 */
#include "tools/GenCommand.h"

#include <ostream>

#include "base/VbError.h"
#include "platform/maker/GenCrypt.h"
#include "platform/maker/GenIdentity.h"
#include "platform/maker/GenStructure.h"

namespace velmora {

int GenCommand::Run(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err) const {
  const std::string verb = arguments.empty() ? "" : arguments[0];
  // One creator serves whichever object the verb asks for. A reference dynamic_cast throws
  // std::bad_cast if the created object is not of the expected type.
  SignedCreator creator;
  if (verb == "id" && arguments.size() == 1) {
    const auto identity = component_.CreateGenObject(GenObject::kIdentity, creator);
    out << dynamic_cast<const GenIdentity&>(*identity).GetComputerID(true) << "\n";
    return 0;
  }
  if ((verb == "encrypt" || verb == "decrypt") && arguments.size() == 2) {
    const auto crypt = component_.CreateGenObject(GenObject::kCrypt, creator);
    const auto& cipher = dynamic_cast<const GenCrypt&>(*crypt);
    const std::string result =
        verb == "encrypt" ? cipher.EncryptText(arguments[1]) : cipher.DecryptText(arguments[1]);
    out << result << "\n";
    // An empty result from non-empty input counts as failure (exit 1), while empty input giving
    // empty output returns 0.
    return result.empty() && !arguments[1].empty() ? 1 : 0;
  }
  if (verb == "field" && (arguments.size() == 3 || arguments.size() == 4)) {
    std::string structure = arguments[1];
    // With three words the field is only read. With four, the field is set in a copy of the
    // structure and the whole structure is printed.
    if (arguments.size() == 3) {
      out << GenStructure::ReadField(structure, arguments[2]) << "\n";
    } else {
      GenStructure::WriteField(structure, arguments[2], arguments[3]);
      out << structure << "\n";
    }
    return 0;
  }
  err << "Usage: gen id | gen encrypt TEXT | gen decrypt TEXT | gen field STRUCTURE NAME "
         "[VALUE]\n";
  return 1;
}

}  // namespace velmora
