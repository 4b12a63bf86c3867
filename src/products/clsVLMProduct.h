#pragma once

#include <memory>
#include <string>
#include <vector>

#include "info/clsInformation.h"
#include "platform/files/HostReadFile.h"
#include "platform/maker/GenCrypt.h"
#include "platform/maker/GenStructure.h"
#include "platform/maker/ISignedCreator.h"
#include "products/ProbeServices.h"
#include "report/IReport.h"

namespace velmora {

// What the probes of the maker's products share: the report sink, an own information
// interpreter whose "[_Std]" key is the product's key, the lines they write through it, the
// product's general component and the measurements of its folders. Each probe shows the part
// of it that its product has.
class clsVLMProduct : public ISignedCreator {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  ~clsVLMProduct() override;
  clsVLMProduct(const clsVLMProduct&) = delete;
  clsVLMProduct& operator=(const clsVLMProduct&) = delete;

  void SetReport(IReport* report);
  void Identify(std::string& pIdentStr) override;

  // The product key below HKEY_LOCAL_MACHINE.
  const std::string& ProductKey() const { return productKey_; }
  // The stored proxy login of the product, "HTTPStdProxy", emptied of user and password. ""
  // when it worked, else why not.
  std::string DeleteProxyParams();

 protected:
  clsVLMProduct(const ProbeServices& services, std::string productKey,
                const GenComponent& component);

  // Lines.
  void Header(const std::string& text);
  void Comment(const std::string& text, const std::string& value = "");
  void Status(const std::string& text, const std::string& value, bool status);
  // A command of the interpreter whose result line is written under the caption.
  std::string ValueLine(const std::string& command, const std::string& caption = "");
  // A command whose value is only returned.
  std::string SilentRead(const std::string& command);
  // One "filever" line per file of the list (names padded to one width) in the folder.
  void FileLines(const std::string& folder, const std::vector<std::string>& names);
  // The status line "Computer-ID": in order exactly when the ID has 9 characters.
  void ComputerIDLine();

  // The general component.
  std::string ComputerID();
  std::unique_ptr<GenObject> GetGenObj();
  std::shared_ptr<GenStructure> GetStrucObj();
  std::shared_ptr<GenCrypt> GetCryptObj();
  std::shared_ptr<GenObject> GetRegistryObj();

  // Rights.
  std::string SetWorkingRightsRegistry();
  // The prompt text about the product's folder, nothing changed.
  static std::string WorkingRightsText(const std::string& folder, bool iShareData);

  // The speed block of a folder tree: up to `iFileEnumLimit` files (10 for 0 or less) larger
  // than 102,400 bytes, each read in two passes.
  int32_t PathAccessSpeed(const std::string& header, const std::string& iPath,
                          int32_t iFileEnumLimit);
  // The file opened for reading; nothing (and the reason logged) when it cannot be.
  std::unique_ptr<HostReadFile> OpenForReading(const std::string& path);

  clsInformation& Information() { return *information_; }
  const ProbeServices& Services() const { return services_; }
  // The program's shared objects and the machine they work on.
  AppObjects& App() const { return services_.information.app; }
  IReport* Report() const { return report_; }

 private:
  std::unique_ptr<GenObject> Create(int32_t kind, const char* routine);
  void PathFound(const std::string& Path, int32_t ID, bool& Cancel);

  ProbeServices services_;
  std::string productKey_;
  const GenComponent& component_;
  std::unique_ptr<clsInformation> information_;
  IReport* report_ = nullptr;
  int32_t fileLimit_ = 0;
  int32_t measured_ = 0;
};

}  // namespace velmora
