#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"

namespace velmora {

// The optional arguments of the registry's value properties, with their defaults.
struct RegistryArgs {
  std::string KeyPath = "[_Std]";
  int32_t WriteBack = -1;
  int32_t MainKey = -1;
  bool* Success = nullptr;       // set true by a successful read or write
  int32_t* ValueType = nullptr;  // in-out: the stored type on reading, the type to write
};

// The one class through which the tool reads and writes the registry: values by name, key
// path and main key, with the placeholder "[_Std]" (and the prefix ".\") for the instance's
// base key, optional write-back of defaults, forgiving conversions, enumeration by events and
// deletion of whole key trees. Failures never throw; they show in `Success`, the results and
// LastErrorCode/LastErrorString.
class vlmRegistry {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
    std::function<void()> EnumerationKeyStart;
    std::function<void(int32_t MainKey, const std::string& KeyPath, const std::string& KeyName,
                       const std::string& UserKey, bool& Stop, int32_t ID)>
        EnumerationKey;
    std::function<void(bool Failed)> EnumerationKeyEnd;
    std::function<void(int32_t MainKey, const std::string& KeyPath, const std::string& ValueName,
                       const std::string& ValueData, const std::string& UserKey, bool& Stop)>
        EnumerationValue;
  };
  EventList Events;

  using Args = RegistryArgs;

  // Write-back flags.
  static constexpr int32_t kWriteBack = 1;
  static constexpr int32_t kWriteDefault = 2;
  static constexpr int32_t kWriteToCurrentUser = 4;

  // `decimalSeparator` is the machine's, for numbers written as text.
  explicit vlmRegistry(Registry& registry, std::string decimalSeparator = ".");

  std::string Value(const std::string& ValueName, const std::string& Default = "",
                    const Args& args = {});
  void Value(const std::string& ValueName, const std::string& Default, const Args& args,
             const std::string& NewValue);
  // Writes `NewValue` as a plain string value (REG_SZ): "" when it was written, else the
  // system's text of the failure.
  std::string WriteText(const std::string& ValueName, Args args, const std::string& NewValue);
  bool ValueBoolean(const std::string& ValueName, bool Default = false, const Args& args = {});
  void ValueBoolean(const std::string& ValueName, bool Default, const Args& args, bool NewValue);
  int32_t ValueLong(const std::string& ValueName, int32_t Default = 0, const Args& args = {});
  void ValueLong(const std::string& ValueName, int32_t Default, const Args& args, int32_t NewValue);
  double ValueDouble(const std::string& ValueName, double Default = 0, const Args& args = {});
  void ValueDouble(const std::string& ValueName, double Default, const Args& args, double NewValue);
  // Per user, with the machine-wide value as fallback; `args.MainKey` is not used.
  std::string ValuePrivate(const std::string& ValueName, const std::string& Default = "",
                           const Args& args = {});

  // The names of the values with data; KeyPath and MainKey come back expanded.
  std::vector<std::string> Values(std::string& KeyPath, const std::string& Pattern,
                                  int32_t& MainKey, bool* Success = nullptr);
  bool EnumerateKeys(std::string& KeyPath, int32_t& MainKey, const std::string& UserKey = "",
                     int32_t ID = 0);
  bool EnumerateValues(std::string& KeyPath, int32_t& MainKey, const std::string& UserKey = "");
  // Deletes the key with everything below it. A missing key's parent is created on the way.
  bool KeyDelete(std::string& KeyPath, int32_t& MainKey, bool Recursive = true);

  int32_t RegBaseMain() const { return regBaseMain_; }
  void SetRegBaseMain(int32_t value) { regBaseMain_ = value; }
  const std::string& RegBasePath() const { return regBasePath_; }
  void SetRegBasePath(std::string value) { regBasePath_ = std::move(value); }
  int32_t WriteBackBehaviour() const { return writeBackBehaviour_; }
  void SetWriteBackBehaviour(int32_t value) { writeBackBehaviour_ = value; }

  void LastErrorClear() { zzzSetErrorCode(0); }
  int32_t LastErrorCode() const { return lastErrorCode_; }
  const std::string& LastErrorString() const { return lastErrorString_; }
  // The system's text for a Windows error code, as LastErrorString holds it.
  static std::string SystemMessage(int32_t code);

 private:
  void zzzReplaceStandardValues(std::string& KeyPath, int32_t& WriteBack, int32_t& MainKey) const;
  static bool zzzMainKeyValid(int32_t MainKey);
  void zzzSetErrorCode(int32_t code);
  int32_t zzzDelKeyHelper(int32_t MainKey, const std::string& KeyPath);
  // Numbers and booleans are always stored as text.
  void WriteText(const std::string& ValueName, const std::string& Default, const Args& args,
                 const std::string& text);
  double ReadNumber(const std::string& ValueName, const std::string& Default, const Args& args,
                    bool decimalPointInSalvage, double fallback);

  Registry& registry_;
  std::string decimalSeparator_;
  int32_t regBaseMain_ = hkey::LocalMachine;
  std::string regBasePath_ = "Software\\Velmora\\VelmoraST";
  int32_t writeBackBehaviour_ = 0;
  int32_t lastErrorCode_ = 0;
  std::string lastErrorString_;
};

// The main key for a main-key word of a command string ("hklm", "HKEY_CURRENT_USER", "std"
// ...); -1, the instance's own main key, for anything else.
int32_t MainKeyFromName(const std::string& word);

}  // namespace velmora
