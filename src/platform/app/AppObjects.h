#pragma once

#include <memory>
#include <string>

#include "base/vlmStrings.h"
#include "codec/IVLMCode.h"
#include "codec/IVLMHashCode.h"
#include "platform/files/PathMap.h"
#include "platform/files/vlmFileInfo.h"
#include "platform/files/vlmFileUtility.h"
#include "platform/maker/GenCrypt.h"
#include "platform/maker/GenStructure.h"
#include "platform/registry/vlmRegistry.h"

namespace velmora {

// The objects every part of the tool shares, and what start-up found installed. The program
// makes one set for its machine and installs it; each test makes its own around a test machine.
class AppObjects {
 public:
  // The machine the objects work on; `programFolder` and `tempFolder` are Windows paths.
  struct Machine {
    Registry& registry;
    const PathMap& paths;
    std::string programFolder;
    std::string tempFolder;
    std::string decimalSeparator = ".";
  };

  // Creates gRegistry, gFileInfo, gHash, gFileUtility, gCode and gStrings in this order.
  explicit AppObjects(const Machine& machine);
  // Releases them in the same order.
  ~AppObjects();
  AppObjects(const AppObjects&) = delete;
  AppObjects& operator=(const AppObjects&) = delete;

  // The installed set; throws std::logic_error when none is.
  static AppObjects& Get();
  static AppObjects* Current();
  // The caller keeps ownership; nullptr removes it.
  static void Install(AppObjects* objects);

  const PathMap& Paths() const { return paths_; }
  // The machine's registry itself, for objects of a class's own over it.
  Registry& MachineRegistry() const { return registry_; }
  // The user's decimal separator, for numbers in report lines.
  const std::string& DecimalSeparator() const { return decimalSeparator_; }

  std::unique_ptr<vlmRegistry> gRegistry;
  std::unique_ptr<vlmFileInfo> gFileInfo;
  std::unique_ptr<IVLMHashCode> gHash;
  std::unique_ptr<vlmFileUtility> gFileUtility;
  std::unique_ptr<IVLMCode> gCode;
  std::unique_ptr<vlmStrings> gStrings;

  bool KaromatPresent = false;
  bool SortivaPresent = false;
  bool FluveroPresent = false;
  bool TAVPresent = false;
  bool LayoriaPresent = false;

  // The crypt, structure and registry objects of a product's general component, kept from
  // the main window's load to its unload; empty when the product is not installed.
  struct KeptGenObjects {
    std::shared_ptr<GenCrypt> crypt;
    std::shared_ptr<GenStructure> structure;
    std::shared_ptr<GenObject> registry;
  };
  KeptGenObjects KaromatObjects;
  KeptGenObjects SortivaObjects;

 private:
  Registry& registry_;
  const PathMap& paths_;
  std::string decimalSeparator_;
};

}  // namespace velmora
