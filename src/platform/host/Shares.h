#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/PathMap.h"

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

// The shares of this computer on Samba: the user shares that `net usershare` manages (add and
// delete) and, read-only, the shares of smb.conf. Answers are Windows network codes.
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

  // `sambaConfig` empty means Samba's own configuration.
  explicit Shares(const PathMap& paths, std::string sambaConfig = "",
                  std::string netProgram = "/usr/bin/net");

  // All shares with their types; empty without Samba.
  std::vector<ShareInfo> List() const;
  static int32_t TypeOf(const std::string& name, bool printable);
  int32_t Add(const std::string& name, const std::string& windowsPath,
              const std::string& remark) const;
  int32_t Delete(const std::string& name) const;
  bool SambaInstalled() const;

 private:
  // Runs `net [-s config] usershare ...`; the exit code, with its standard output.
  int Net(const std::vector<std::string>& arguments, std::string* output) const;
  std::string ConfigPath() const;

  const PathMap& paths_;
  std::string sambaConfig_;
  std::string net_;
};

namespace modMain {
// The shares of a computer ("" or this computer's own name: the local shares); the count.
int32_t EnumShares(const Shares& source, std::vector<ShareInfo>& list,
                   const std::string& ServerName, const std::string& computerName);
// The text up to its first null; without one, the text trimmed of blanks.
std::string TrimNull(const std::string& Text);
}  // namespace modMain

}  // namespace velmora
