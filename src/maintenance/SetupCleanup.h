#pragma once

#include <string>
#include <vector>

#include "platform/app/AppObjects.h"

namespace velmora {

// Removes the installer registration of the maker's products that a broken setup left behind,
// each one only after the user confirmed it.
class SetupCleanup {
 public:
  // One product as the installer registered it.
  struct Product {
    std::string Description;
    std::string IdentifyingNumber;  // the braced product code
  };

  explicit SetupCleanup(AppObjects& app) : app_(app) {}

  // `caption` is the main window's, shown again at the end.
  void RemoveSetupSV(const std::string& caption);

  // The registered products: each user's registrations in the registry's order.
  std::vector<Product> Products();
  static bool IsCandidate(const std::string& description);
  // Removes every registration of the product in one change: 0, or the registry's error code.
  int32_t Remove(const Product& product);

 private:
  std::vector<std::string> Subkeys(const std::string& path);
  std::vector<std::string> Values(const std::string& path);
  void RemoveListings(const std::string& folder, const std::string& packed,
                      std::vector<Registry::Deletion>& deletions);

  AppObjects& app_;
};

}  // namespace velmora
