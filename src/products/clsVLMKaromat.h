#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/Connection.h"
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

  // The database tests: writing known records (each call on its own connection when
  // `iReopen`), the sources of the linked tables, record counts and a few key values.
  bool TestDBsWrite(const std::string& iDBPath, bool iReopen);
  bool TestDBsLINK(const std::string& iDBPath);
  bool TestDBStatistic(const std::string& iDBPath);
  void TestDumpDB(const std::string& iDBPath);
  // The database a linked table of KRDAT.MDB points to; "" with the ERROR line (and the
  // failure in `error`) when it cannot be told.
  std::string TableLinkDestination(const std::string& pTable, const std::string& iDBPath,
                                   std::optional<DbError>* error = nullptr);
  void FileSearch(const std::string& iDirectory, const std::string& iPattern, bool iInclSubFolders,
                  std::vector<std::string>& result);

  using clsVLMProduct::ComputerID;
  using clsVLMProduct::GetCryptObj;
  using clsVLMProduct::GetRegistryObj;
  using clsVLMProduct::GetStrucObj;

 private:
  static constexpr const char* kComponent = "clsVLMKaromat";
  static constexpr const char* kOk = "====> OK <====";
  static constexpr const char* kFailed = "====> FAILED <====";

  // The database folder: "db" below the data path.
  std::string DBPath();

  std::vector<std::string> found_;
  // The connection of the link lookups, opened by the first.
  std::unique_ptr<Connection> links_;
};

}  // namespace velmora
