#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.h"

namespace velmora {

// Predefined root keys, numbered as Windows numbers them.
namespace hkey {
inline constexpr int32_t ClassesRoot = static_cast<int32_t>(0x80000000);
inline constexpr int32_t CurrentUser = static_cast<int32_t>(0x80000001);
inline constexpr int32_t LocalMachine = static_cast<int32_t>(0x80000002);
inline constexpr int32_t Users = static_cast<int32_t>(0x80000003);
inline constexpr int32_t PerformanceData = static_cast<int32_t>(0x80000004);
inline constexpr int32_t CurrentConfig = static_cast<int32_t>(0x80000005);
inline constexpr int32_t DynData = static_cast<int32_t>(0x80000006);
}  // namespace hkey

// Registry value types as Windows numbers them.
namespace regType {
inline constexpr uint32_t None = 0;
inline constexpr uint32_t Sz = 1;
inline constexpr uint32_t ExpandSz = 2;
inline constexpr uint32_t Binary = 3;
inline constexpr uint32_t Dword = 4;
inline constexpr uint32_t DwordBigEndian = 5;
inline constexpr uint32_t Link = 6;
inline constexpr uint32_t MultiSz = 7;
inline constexpr uint32_t Qword = 11;
}  // namespace regType

// Windows error codes the registry answers with.
namespace winerror {
inline constexpr int32_t Success = 0;
inline constexpr int32_t FileNotFound = 2;
inline constexpr int32_t AccessDenied = 5;
inline constexpr int32_t InvalidParameter = 87;
inline constexpr int32_t NoMoreItems = 259;
inline constexpr int32_t RegistryCorrupt = 1009;
inline constexpr int32_t BadKey = 1010;
inline constexpr int32_t RegistryIoFailed = 1016;
}  // namespace winerror

struct RegistryKeyInfo {
  uint32_t subkeys = 0;
  uint32_t values = 0;
  uint32_t longestSubkeyName = 0;  // in characters
  uint32_t longestValueName = 0;
  uint32_t longestData = 0;  // in bytes
};

// The machine's registry. Keys are addressed by a root and a path of names separated by "\";
// names are UTF-8 and compare without regard to case. Every call answers with a Windows error
// code (0 for success). Strings travel as stored: UTF-16LE with their terminating null.
class Registry {
 public:
  virtual ~Registry() = default;

  virtual int32_t OpenKey(int32_t root, std::string_view path) = 0;
  // Creates the key and any missing keys above it.
  virtual int32_t CreateKey(int32_t root, std::string_view path) = 0;
  // Deletes a key without sub-keys.
  virtual int32_t DeleteKey(int32_t root, std::string_view path) = 0;
  // Deletes a key with all its sub-keys at once.
  virtual int32_t DeleteTree(int32_t root, std::string_view path) = 0;
  virtual int32_t QueryInfo(int32_t root, std::string_view path, RegistryKeyInfo& info) = 0;
  virtual int32_t EnumKey(int32_t root, std::string_view path, uint32_t index,
                          std::string& name) = 0;

  virtual int32_t QueryValue(int32_t root, std::string_view path, std::string_view name,
                             uint32_t& type, Bytes& data) = 0;
  virtual int32_t SetValue(int32_t root, std::string_view path, std::string_view name,
                           uint32_t type, const Bytes& data) = 0;
  virtual int32_t DeleteValue(int32_t root, std::string_view path, std::string_view name) = 0;
  virtual int32_t EnumValue(int32_t root, std::string_view path, uint32_t index, std::string& name,
                            uint32_t& type, Bytes& data) = 0;

  // One deletion of DeleteTogether: a whole key tree, or one value of a key.
  struct Deletion {
    std::string path;
    std::optional<std::string> value;
  };
  // Deletes every tree and value that exists, in one change that happens whole or not at all.
  // What does not exist is passed over; FileNotFound when none of them exists. Everything must
  // lie in one hive.
  virtual int32_t DeleteTogether(int32_t root, const std::vector<Deletion>& deletions) = 0;

  // Why the last call was refused with access denied, beyond what the code says, for the
  // user; every call clears it.
  virtual std::string LastDenialReason() const = 0;

  // A store of the registry that cannot be read: every key in it reads as missing.
  struct Damage {
    std::string file;  // where it is kept
    size_t line = 0;   // where reading stopped; 0 when the file could not be read at all
  };
  virtual std::vector<Damage> Damaged() { return {}; }

  // Answers read from this registry once and kept for as long as it lives.
  struct Cache {
    std::optional<bool> isWinNT;
  };
  Cache& Cached() { return cache_; }

 private:
  Cache cache_;
};

}  // namespace velmora
