#pragma once

#include <string>

#include "platform/app/AppObjects.h"
#include "products/ProbeServices.h"

namespace velmora {

// The rights repairs of the main window for the product-management product: its registry key
// and its data directory.
class RightsMaintenance {
 public:
  static constexpr const char* kMakerKey = "SOFTWARE\\Velmora";
  static constexpr const char* kStoredWithReadOnlyHive =
      "Die Rechte für den Velmora-Schlüssel wurden eingetragen. Solange die "
      "Registrierungsdatei des Rechners für andere Benutzer schreibgeschützt ist, kann nur ein "
      "Administrator sie ändern.";
  static constexpr const char* kNotStored =
      "Die Rechte für den Velmora-Schlüssel konnten nicht eingetragen werden: ";

  // Without probes neither the key nor the directory can be reached (the answer says so).
  RightsMaintenance(AppObjects& app, const ProbeServices* probes) : app_(app), probes_(probes) {}

  // Three questions: the registry key, the data directory, and whether it is to be shared;
  // `caption` is the main window's, shown again after the key's grant.
  void EnableSVAccess(const std::string& caption);
  // Full control for the authenticated users (S-1-5-11) on HKEY_LOCAL_MACHINE\SOFTWARE\Velmora
  // and every key below, in the machine's key security.
  void RegistryRights(const std::string& caption);

 private:
  AppObjects& app_;
  const ProbeServices* probes_;
};

}  // namespace velmora
