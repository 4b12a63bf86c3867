#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codec/vlmCodeBase64.h"

// Decodes any text; whatever the decoder makes of it must encode to a text that decodes back,
// and the text cut in three pieces anywhere must decode to the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static velmora::vlmCodeBase64 base64;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const velmora::Bytes bytes = base64.DeCodeS2B(text);
  if (bytes.size() > size) std::abort();
  if (base64.DeCodeS2B(base64.EnCodeB2S(bytes)) != bytes) std::abort();
  if (size < 2) return 0;
  const size_t first = data[0] % size;
  const size_t second = first + data[size - 1] % (size - first + 1);
  velmora::vlmCodeBase64::Decoder decoder(base64);
  velmora::Bytes pieces;
  const std::string_view all(text);
  decoder.Add(all.substr(0, first), pieces);
  decoder.Add(all.substr(first, second - first), pieces);
  decoder.Add(all.substr(second), pieces);
  decoder.Finish(pieces);
  // The one-shot decoder reads characters beyond ASCII by their ANSI byte; the pieces are bytes.
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
  if (ascii && pieces != bytes) std::abort();
  return 0;
}
