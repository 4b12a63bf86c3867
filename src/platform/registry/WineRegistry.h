#pragma once

#include <string>
#include <vector>

#include "platform/registry/HiveFile.h"
#include "platform/registry/Registry.h"
#include "platform/registry/WineServerProbe.h"

namespace velmora {

// The registry of a machine root laid out as a Wine prefix: system.reg is HKEY_LOCAL_MACHINE,
// user.reg HKEY_CURRENT_USER, userdef.reg HKEY_USERS\.Default. HKEY_CLASSES_ROOT shows
// HKCU\Software\Classes over HKLM\Software\Classes; HKEY_CURRENT_CONFIG is
// HKLM\System\CurrentControlSet\Hardware Profiles\Current. Symbolic links are followed.
// While a Wine server runs on the prefix it owns the hives, so writes are refused then.
class WineRegistry : public Registry {
 public:
  // The user whose hive user.reg is: the prefix's only user.
  static constexpr const char* kUserSid = "S-1-5-21-0-0-0-1000";

  explicit WineRegistry(std::string machineRoot, HostFileSystem& files = HostFileSystem::Host(),
                        const WineServerProbe& server = WineServerProbe::Host());

  int32_t OpenKey(int32_t root, std::string_view path) override;
  int32_t CreateKey(int32_t root, std::string_view path) override;
  int32_t DeleteKey(int32_t root, std::string_view path) override;
  int32_t DeleteTree(int32_t root, std::string_view path) override;
  int32_t QueryInfo(int32_t root, std::string_view path, RegistryKeyInfo& info) override;
  int32_t EnumKey(int32_t root, std::string_view path, uint32_t index, std::string& name) override;
  int32_t QueryValue(int32_t root, std::string_view path, std::string_view name, uint32_t& type,
                     Bytes& data) override;
  int32_t SetValue(int32_t root, std::string_view path, std::string_view name, uint32_t type,
                   const Bytes& data) override;
  int32_t DeleteValue(int32_t root, std::string_view path, std::string_view name) override;
  int32_t EnumValue(int32_t root, std::string_view path, uint32_t index, std::string& name,
                    uint32_t& type, Bytes& data) override;
  int32_t DeleteTogether(int32_t root, const std::vector<Deletion>& deletions) override;
  std::string LastDenialReason() const override { return denialReason_; }
  // The hive files that are no hives or cannot be read.
  std::vector<Damage> Damaged() override;

 private:
  enum class HiveId { Machine, User, Default, Users };
  // A key as a hive and the names leading to it from the hive's root.
  struct Location {
    HiveId hive;
    std::vector<std::u16string> names;
  };
  // Where a key lives, in the order reads consult them; empty for an unknown root.
  struct Resolved {
    int32_t error = winerror::Success;
    std::vector<Location> locations;
  };

  Resolved Resolve(int32_t root, std::string_view path);
  Location FollowLinks(Location location, int depth);
  std::vector<const HiveKey*> ExistingKeys(const Resolved& resolved);
  const HiveKey* Find(const Location& location);
  HiveFile& File(HiveId hive);
  int32_t Modify(const Location& location, const std::function<int32_t(HiveKey&)>& change,
                 bool createMissing);
  // The file's change; why it could not be written becomes the denial reason.
  int32_t ModifyFile(HiveFile& file, const std::function<int32_t(Hive&)>& change);
  // The location that a write changes: for HKEY_CLASSES_ROOT the per-user copy when the key
  // exists there, otherwise the machine's, as Windows writes.
  const Location& WriteTarget(const Resolved& resolved);
  int32_t RefuseWhileServerRuns();

  std::string machineRoot_;
  const WineServerProbe& server_;
  HiveFile machine_;
  HiveFile user_;
  HiveFile default_;
  std::string denialReason_;
};

}  // namespace velmora
