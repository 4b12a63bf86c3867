#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/ProductInstaller.h"

namespace velmora {

// "VelmoraMachine demo SERVER PUBLICKEY": turns a new machine root into the demo machine. All
// five products are installed with their data, Karomat's databases and a login for the tool,
// installer registrations, system files, the two controls the report looks up, stored proxy
// logins for the repairs to delete; every address points at SERVER (the maker's server on
// loopback, "http://127.0.0.1:PORT"), downloads must be signed with PUBLICKEY, and Fluvero's
// data is reached as \\localhost\FVData. A machine that holds products or tool settings
// already is refused (the program builds it only into a machine root it has just made), so
// that a real machine is never overwritten. Exit codes 0 success, 1 failure.
class DemoMachine {
 public:
  explicit DemoMachine(const ProductInstaller::Machine& machine) : machine_(machine) {}

  int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) const;

 private:
  bool Fresh() const;
  void Build(const std::string& server, const std::string& publicKey) const;
  void KaromatComputer() const;
  void Settings(const ProductInstaller& installer, const std::string& server,
                const std::string& publicKey) const;
  void ProxyLogins(const ProductInstaller& installer) const;
  void InstallerRegistrations(const ProductInstaller& installer) const;
  void SystemFiles(const ProductInstaller& installer) const;
  void Controls(const ProductInstaller& installer) const;
  void SharedFluveroData(const ProductInstaller& installer) const;

  ProductInstaller::Machine machine_;
};

}  // namespace velmora
