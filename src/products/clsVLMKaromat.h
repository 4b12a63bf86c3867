#pragma once

#include <string>
#include <vector>

#include "products/clsVLMProduct.h"

namespace velmora {

// The probe of the article-management product: its settings, computer ID, master-information
// file, program files and the checks of its database folder.
class clsVLMKaromat : public clsVLMProduct {
 public:
  static constexpr const char* kKey = "SOFTWARE\\QDXPro";

  explicit clsVLMKaromat(const ProbeServices& services);

  void StandardInfos(bool iWrite);
  void MasterInfo(bool iWrite);
  // The checks of the database folder, each whatever the others found.
  void DBInfo(bool iWrite);
  void FileInformation();

  bool TestPathRights();
  int32_t TestDBsReadSpeed(int32_t iPart, const std::string& iDBPath);
  bool TestDBsAvailable(const std::string& iDBPath);
  bool TestUncPath(const std::string& iDBPath);
  void FileSearch(const std::string& iDirectory, const std::string& iPattern, bool iInclSubFolders,
                  std::vector<std::string>& result);

  using clsVLMProduct::ComputerID;
  using clsVLMProduct::GetCryptObj;
  using clsVLMProduct::GetRegistryObj;
  using clsVLMProduct::GetStrucObj;

 private:
  // The database folder: "db" below the data path.
  std::string DBPath();

  std::vector<std::string> found_;
};

}  // namespace velmora
