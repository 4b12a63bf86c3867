#pragma once

#include "products/clsVLMProduct.h"

namespace velmora {

// The probe of the online browser: its machine and user settings and its program.
class clsVLMTAV : public clsVLMProduct {
 public:
  static constexpr const char* kKey = "SOFTWARE\\Velmora\\TAV";

  explicit clsVLMTAV(const ProbeServices& services);

  void StandardInfos(bool iWrite);
  void FileInformation();
  std::string SetWorkingRightsPath(bool iShareData);

  using clsVLMProduct::ComputerID;
  using clsVLMProduct::GetCryptObj;
  using clsVLMProduct::GetGenObj;
  using clsVLMProduct::GetRegistryObj;
  using clsVLMProduct::GetStrucObj;
  using clsVLMProduct::SetWorkingRightsRegistry;
};

}  // namespace velmora
