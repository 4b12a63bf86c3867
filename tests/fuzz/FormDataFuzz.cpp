#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FormDecoder.h"
#include "codec/vlmCodeURL.h"

// Any body or query: the decoder never fails hard, a body cut in two pieces (at the place its
// first byte picks) decodes as the whole does, and a value it reads, encoded again as the
// tool's client encodes it, reads back the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using velmora::server::FormData;
  using velmora::server::FormDecoder;
  const std::string body(reinterpret_cast<const char*>(data), size);
  const auto form = FormData::Parse(body);
  FormDecoder pieces;
  const size_t cut = size == 0 ? 0 : data[0] % size;
  pieces.Add(std::string_view(body).substr(0, cut));
  pieces.Add(std::string_view(body).substr(cut));
  const auto again = pieces.Finish();
  if (form.has_value() != again.has_value()) std::abort();
  if (!form) return 0;
  const auto value = form->Value("testresult");
  if (again->Value("testresult") != value) std::abort();
  if (!value) return 0;
  static velmora::vlmCodeURL url;
  const auto encoded = FormData::Parse("testresult=" + url.EnCodeB2S(*value) + "\r\n");
  if (!encoded || encoded->Value("testresult") != value) std::abort();
  return 0;
}
