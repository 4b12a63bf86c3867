#pragma once

#include <cstdint>
#include <string>

#include "platform/registry/Registry.h"

namespace velmora::modMain {

// The label of a browser security-zone setting ("allowed   : ", "High safety " ...), read under
// `MainKey` with HKEY_LOCAL_MACHINE as fallback.
std::string IESecSetting(Registry& registry, int32_t MainKey, int32_t Setting, int32_t Zone);

// The in-process server file of a COM class given by its program identifier ("library.class"),
// following CurVer; "" when a step is missing.
std::string FileByProgID(Registry& registry, const std::string& ProgID);

}  // namespace velmora::modMain
