#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/HostFileSystem.h"

namespace velmora {

// The version resource of a Windows program file (PE, 32- or 64-bit): its fixed file
// information and the first entry of its translation table. Read only through bounds-checked
// views, so a truncated or hostile file gives "no version information" and nothing worse.
struct PeVersion {
  uint32_t fileVersionMS = 0;
  uint32_t fileVersionLS = 0;
  uint32_t productVersionMS = 0;
  uint32_t productVersionLS = 0;
  std::optional<uint16_t> language;  // of \VarFileInfo\Translation, with its code page
  std::optional<uint16_t> codePage;

  // Nothing when the bytes are no PE file or carry no version resource.
  static std::optional<PeVersion> Read(std::string_view file);
  // The same for a file of the host; nothing when it cannot be read.
  static std::optional<PeVersion> ReadFile(HostFileSystem& files, const std::string& hostPath);
};

}  // namespace velmora
