#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "codec/vlmCodeBase64.h"

// Decodes any text; whatever the decoder makes of it must encode to a text that decodes back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static velmora::vlmCodeBase64 base64;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const velmora::Bytes bytes = base64.DeCodeS2B(text);
  if (bytes.size() > size) std::abort();
  if (base64.DeCodeS2B(base64.EnCodeB2S(bytes)) != bytes) std::abort();
  return 0;
}
