#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/registry/Hive.h"

namespace {

constexpr uint64_t kNow = 133500000000000000ull;

// The text read in pieces of `piece` bytes, as hive files are read.
std::optional<velmora::Hive> ParseInPieces(std::string_view text, size_t piece) {
  const velmora::Hive::Source read = [&](char* buffer, size_t size) -> int64_t {
    const size_t count = std::min({size, piece, text.size()});
    std::copy_n(text.data(), count, buffer);
    text.remove_prefix(count);
    return static_cast<int64_t>(count);
  };
  bool readFailed = false;
  return velmora::Hive::Parse(read, kNow, readFailed);
}

}  // namespace

// Any text: the loader never fails hard (it refuses only keys deeper than Windows allows), and
// what it saves loads back to the same text. Read in pieces of any size, the text loads as it
// does whole.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text =
      "WINE REGISTRY Version 2\n" + std::string(reinterpret_cast<const char*>(data), size);
  const auto hive = velmora::Hive::Parse(text, kNow);
  const auto pieces = ParseInPieces(text, size > 0 ? 1 + data[0] % 13 : 1);
  if (hive.has_value() != pieces.has_value()) std::abort();
  if (!hive) return 0;
  const std::string saved = hive->Serialize();
  if (pieces->Serialize() != saved) std::abort();
  const auto again = velmora::Hive::Parse(saved, kNow);
  if (!again || again->Serialize() != saved) std::abort();
  return 0;
}
