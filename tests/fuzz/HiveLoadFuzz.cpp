#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/registry/Hive.h"

// Any text: the loader never fails hard (it refuses only keys deeper than Windows allows), and
// what it saves loads back to the same text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text =
      "WINE REGISTRY Version 2\n" + std::string(reinterpret_cast<const char*>(data), size);
  const auto hive = velmora::Hive::Parse(text, 133500000000000000ull);
  if (!hive) return 0;
  const std::string saved = hive->Serialize();
  const auto again = velmora::Hive::Parse(saved, 133500000000000000ull);
  if (!again || again->Serialize() != saved) std::abort();
  return 0;
}
