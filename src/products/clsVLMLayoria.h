#pragma once

#include "products/clsVLMProduct.h"

namespace velmora {

// The probe of the print product: its per-user settings, program files in three folders and
// the read speed of its installation folder.
class clsVLMLayoria : public clsVLMProduct {
 public:
  static constexpr const char* kKey = "SOFTWARE\\Velmora\\Layoria";

  explicit clsVLMLayoria(const ProbeServices& services);

  void StandardInfos(bool iWrite);
  void FileInformation();
  int32_t PathAccessSpeed(const std::string& iPath, int32_t iFileEnumLimit);
  std::string SetWorkingRightsPath(bool iShareData);

  using clsVLMProduct::ComputerID;
  using clsVLMProduct::GetCryptObj;
  using clsVLMProduct::GetGenObj;
  using clsVLMProduct::GetRegistryObj;
  using clsVLMProduct::GetStrucObj;
  using clsVLMProduct::SetWorkingRightsRegistry;
};

}  // namespace velmora
