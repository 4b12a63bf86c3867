#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/machine/Machine.h"
#include "platform/registry/Registry.h"

namespace velmora {

// The Windows version record: platform 2 is the NT family, 1 the Windows 9x family.
struct WindowsVersion {
  uint32_t platformId = 2;
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  std::string servicePack;
};

// Settings of the machine that live in its registry, as Windows keeps them.
class MachineSettings {
 public:
  // From HKLM\Software\Microsoft\Windows NT\CurrentVersion, unless Wine's per-user setting
  // HKCU\Software\Wine "Version" names another Windows ("win7", "winxp", ...).
  static WindowsVersion Version(Registry& registry);
  // From HKCU\Control Panel\International; the defaults of RegionalSettings where missing.
  static RegionalSettings Regional(Registry& registry);
  // A number value (REG_DWORD), or nothing when it is missing or of another type.
  static std::optional<uint32_t> Dword(Registry& registry, int32_t root, const std::string& path,
                                       const std::string& name);
  // A string value, or `fallback` when it is missing or no string.
  static std::string Text(Registry& registry, int32_t root, const std::string& path,
                          const std::string& name, const std::string& fallback = "");
};

}  // namespace velmora
