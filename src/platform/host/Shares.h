#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/PathMap.h"
#include "platform/host/HostSamba.h"
#include "platform/host/HostSettingsFiles.h"

namespace velmora {

// One share, with the fields of the platform's level-2 share record.
struct ShareInfo {
  std::string NetName;
  int32_t ShareType = 0;
  std::string Remark;
  int32_t Permissions = 0;
  int32_t MaxUses = -1;
  int32_t CurrentUses = 0;
  std::string Path;  // a Windows path of the machine
  std::string Password;
};

// The shares of this computer on Samba: the user shares (add and delete) and, read-only, the
// shares of Samba's settings file. Answers are Windows network codes.
class Shares {
 public:
  // Share types as the platform numbers them; kSpecial marks names ending in "$".
  static constexpr int32_t kDisk = 0;
  static constexpr int32_t kPrintQueue = 1;
  static constexpr int32_t kIpc = 3;
  static constexpr int32_t kSpecial = static_cast<int32_t>(0x80000000);

  static constexpr int32_t kServerNotStarted = 2114;
  static constexpr int32_t kCannotCreate = 2118;
  static constexpr int32_t kNotFound = 2310;

  Shares(const PathMap& paths, const HostSamba& samba, const HostSettingsFiles& settings)
      : paths_(paths), samba_(samba), settings_(settings) {}

  // All shares with their types; empty without Samba.
  std::vector<ShareInfo> List() const;
  // The shares that the user-share listing and the settings file name, folders as Windows
  // paths of `paths`.
  static std::vector<ShareInfo> Parse(const std::string& userShares, const std::string& settings,
                                      const PathMap& paths);
  static int32_t TypeOf(const std::string& name, bool printable);
  int32_t Add(const std::string& name, const std::string& windowsPath,
              const std::string& remark) const;
  int32_t Delete(const std::string& name) const;
  bool SambaInstalled() const;

 private:
  const PathMap& paths_;
  const HostSamba& samba_;
  const HostSettingsFiles& settings_;
};

namespace modMain {
// The shares of a computer ("" or this computer's own name: the local shares); the count.
int32_t EnumShares(const Shares& source, std::vector<ShareInfo>& list,
                   const std::string& ServerName, const std::string& computerName);
// The text up to its first null; without one, the text trimmed of blanks.
std::string TrimNull(const std::string& Text);
}  // namespace modMain

}  // namespace velmora
