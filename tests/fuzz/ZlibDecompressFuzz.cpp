#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSetup.h"
#include "codec/vlmCompZlib.h"

// Damaged data of any kind: the result is empty or within the cap, never a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool silenced = (velmora::fuzz::SilenceErrorLog(), true);
  (void)silenced;
  velmora::vlmCompZlib zlib;
  velmora::Bytes bytes(reinterpret_cast<const char*>(data), size);
  if (size > 0) zlib.SetAddLengthTag(data[0] & 1);
  int32_t length = size > 1 ? data[1] * 64 : 0;
  zlib.DeCompressBytes(bytes, length);
  if (bytes.size() > velmora::vlmCompZlib::kMaxUncompressedLength * 2.01 + 12) std::abort();
  return 0;
}
