#pragma once

#include <string>

#include "platform/app/AppObjects.h"
#include "products/ProbeServices.h"

namespace velmora {

// The proxy repairs of the main window: the user's browser settings bypass the proxy for the
// local addresses, and the proxy login a product keeps is deleted.
class ProxyMaintenance {
 public:
  enum class Product { Karomat, Sortiva, Fluvero };

  // Without probes no product's login can be deleted (the answer says so).
  ProxyMaintenance(AppObjects& app, const ProbeServices* probes) : app_(app), probes_(probes) {}

  // Asks, adds "local", "localhost", "127.0.0.1" and "<local>" to the user's ProxyOverride
  // where the list does not cover them yet, and tells the result.
  void CorrectProxy();
  // Appends `entry` (lower-cased in place) to `list` unless an entry of the list, read as a
  // pattern of `Like` in lower case, matches it.
  static void AddToProxyBypass(std::string& list, std::string& entry);
  // Asks, deletes the product's stored proxy user and password, and tells the result.
  void DeleteProxy(Product product);

  static constexpr const char* kSettingsKey =
      "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\Internet Settings";

 private:
  // "" when the product's login was deleted, else why not.
  std::string DeleteProxyParams(Product product) const;

  AppObjects& app_;
  const ProbeServices* probes_;
};

}  // namespace velmora
