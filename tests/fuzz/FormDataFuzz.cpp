#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FormData.h"
#include "codec/vlmCodeURL.h"

// Any body or query: the decoder never fails hard, and a value it reads, encoded again as the
// tool's client encodes it, reads back the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using velmora::server::FormData;
  const std::string body(reinterpret_cast<const char*>(data), size);
  const auto form = FormData::Parse(body);
  if (!form) return 0;
  const auto value = form->Value("testresult");
  if (!value) return 0;
  static velmora::vlmCodeURL url;
  const auto again = FormData::Parse("testresult=" + url.EnCodeB2S(*value) + "\r\n");
  if (!again || again->Value("testresult") != value) std::abort();
  return 0;
}
