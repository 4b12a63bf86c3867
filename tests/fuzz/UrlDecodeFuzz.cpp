#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "codec/vlmCodeURL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static velmora::vlmCodeURL url;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const velmora::Bytes bytes = url.DeCodeS2B(text);
  if (url.DeCodeS2B(url.EnCodeB2S(bytes)) != bytes) std::abort();
  // The raw input as bytes must survive the round trip too.
  if (url.DeCodeS2B(url.EnCodeB2S(text)) != text) std::abort();
  return 0;
}
