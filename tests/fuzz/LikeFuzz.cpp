#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzSetup.h"
#include "base/Like.h"

// Any pattern against any text: an answer, never a crash; "*" matches every text, and every
// text matches a pattern of its own characters when it holds no special one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool silenced = (velmora::fuzz::SilenceErrorLog(), true);
  (void)silenced;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\n');
  const std::string_view text = input.substr(0, split);
  const std::string_view pattern = split == std::string_view::npos ? "" : input.substr(split + 1);
  velmora::Like(text, pattern);
  if (!velmora::Like(text, "*")) std::abort();
  if (text.find_first_of("*?#[") == std::string_view::npos && !velmora::Like(text, text)) {
    std::abort();
  }
  return 0;
}
