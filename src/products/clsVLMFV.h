#pragma once

#include "products/clsVLMProduct.h"

namespace velmora {

// The probe of the data-server product: its folders, computer ID and server program.
class clsVLMFV : public clsVLMProduct {
 public:
  static constexpr const char* kKey = "SOFTWARE\\Velmora Fluvero";

  explicit clsVLMFV(const ProbeServices& services);

  void StandardInfos(bool iWrite);
  void FileInformation();

  using clsVLMProduct::ComputerID;
};

}  // namespace velmora
