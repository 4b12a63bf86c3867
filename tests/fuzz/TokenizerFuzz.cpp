#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSetup.h"
#include "base/vlmCommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool silenced = (velmora::fuzz::SilenceErrorLog(), true);
  (void)silenced;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.empty()) return 0;  // empty means the process command line

  velmora::vlmCommandLine line;
  line.INIT(text);
  for (int32_t i = -1; i <= line.ParameterMax() + 1; ++i) {
    line.Parameter(i);
    line.ValueByIndex(i);
    line.ValueByName(line.Parameter(i), i & 1);
  }
  for (int32_t i = -1; i <= line.SwitchMax() + 1; ++i) line.SwitchByName(line.Switch(i), i & 1);
  return 0;
}
