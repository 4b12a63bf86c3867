#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/files/PathMap.h"
#include "platform/host/Shares.h"
#include "platform/host/SystemFacts.h"
#include "platform/registry/Registry.h"
#include "platform/security/HostFileSecurity.h"

namespace velmora {

// "VelmoraMachine path", "ver" and "sysinfo": the path mapping, file versions and system data
// of the machine from the command line. Exit codes 0 success, 1 failure.
class MachineCommand {
 public:
  MachineCommand(const PathMap& paths, Registry& registry, const SystemFacts& facts,
                 const HostFileSecurity& files)
      : paths_(paths), registry_(registry), facts_(facts), files_(files) {}

  // "path WINPATH|HOSTPATH" prints the other form.
  int Path(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) const;
  // "ver FILE" (a Windows or a host path) prints the file's version line as the report shows it.
  int Version(const std::vector<std::string>& arguments, std::ostream& out,
              std::ostream& err) const;
  // "sysinfo": name, user, folders, memory, free space, Windows version, regional formats.
  int SystemInfo(std::ostream& out) const;
  // "shares": the disk shares of this computer, one line each.
  int ListShares(const Shares& shares, std::ostream& out) const;
  // "sd KEY|FILE": the descriptor as SDDL and the rights the machine's user has.
  int Security(const std::vector<std::string>& arguments, const std::string& machineRoot,
               std::ostream& out, std::ostream& err) const;

 private:
  const PathMap& paths_;
  Registry& registry_;
  const SystemFacts& facts_;
  const HostFileSecurity& files_;
};

}  // namespace velmora
