#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FileDecoder.h"
#include "FuzzSetup.h"
#include "codec/vlmCodeBase64.h"
#include "codec/vlmCompZlib.h"

// Any file the tool may send, compressed and in Base64 as it sends it, decodes to itself,
// whatever the pieces it arrives in: the first byte chooses their size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool silenced = (velmora::fuzz::SilenceErrorLog(), true);
  (void)silenced;
  if (size < 2) return 0;
  const size_t piece = 1 + data[0] * 37u;
  // Long runs of the second byte reach the decoder's output boundaries with few input bytes.
  const size_t run = data[1] * 4099u;
  velmora::Bytes file(reinterpret_cast<const char*>(data) + 2, size - 2);
  file.append(run, file.empty() ? 'x' : file.back());
  if (file.empty()) return 0;  // an empty file is refused: it is no file the tool sends
  velmora::Bytes packed = file;
  velmora::vlmCompZlib().CompressBA(packed, 0);
  const std::string text = velmora::vlmCodeBase64().EnCodeB2S(packed);
  velmora::Bytes decoded;
  velmora::server::FileDecoder decoder(
      true, true, 64u << 20, [&decoded](std::string_view bytes) { decoded.append(bytes); },
      text.size() / 4 * 3 + 3);
  for (size_t at = 0; at < text.size(); at += piece) decoder.Add(text.substr(at, piece));
  if (decoder.Finish() != velmora::server::FileDecoder::Outcome::Decoded || decoded != file) {
    std::abort();
  }
  return 0;
}
