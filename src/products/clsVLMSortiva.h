#pragma once

#include "products/clsVLMProduct.h"

namespace velmora {

// The probe of the product-management product: its settings, computer ID, program files,
// data status on the maker's server and the read speed of its data folder.
class clsVLMSortiva : public clsVLMProduct {
 public:
  static constexpr const char* kKey = "SOFTWARE\\Velmora\\Sortiva";

  explicit clsVLMSortiva(const ProbeServices& services);

  void StandardInfos(bool iWrite);
  // The file lines, then the data status check against the server's status file.
  void FileInformation();
  int32_t PathAccessSpeed(const std::string& iPath, int32_t iFileEnumLimit);
  std::string SetWorkingRightsPath(bool iShareData);

  using clsVLMProduct::ComputerID;
  using clsVLMProduct::GetCryptObj;
  using clsVLMProduct::GetGenObj;
  using clsVLMProduct::GetRegistryObj;
  using clsVLMProduct::GetStrucObj;
  using clsVLMProduct::SetWorkingRightsRegistry;

  // The last write time of a file in local time, "yyyy-mm-dd hh-nn-ss"; the zero date
  // (1899-12-30 00-00-00) for a missing file.
  std::string FileModificationDate(const std::string& path) const;

 private:
  void DataStatus();
};

}  // namespace velmora
