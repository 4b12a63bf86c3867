#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/PathMap.h"

namespace velmora {

// "VelmoraMachine path" and "VelmoraMachine ver": the path mapping and file versions of the
// machine from the command line. Exit codes 0 success, 1 failure.
class MachineCommand {
 public:
  explicit MachineCommand(const PathMap& paths) : paths_(paths) {}

  // "path WINPATH|HOSTPATH" prints the other form.
  int Path(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) const;
  // "ver FILE" (a Windows or a host path) prints the file's version line as the report shows it.
  int Version(const std::vector<std::string>& arguments, std::ostream& out,
              std::ostream& err) const;

 private:
  const PathMap& paths_;
};

}  // namespace velmora
