#include "base/Utf8Text.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace velmora {
namespace {

#if defined(__x86_64__)
// Downloads arrive in 1 KiB chunks that are scanned twice (for their text and by the handler
// that counts it): where the CPU has 64-byte registers, four of them take 256 bytes a step.
__attribute__((target("avx512f,avx512bw"))) size_t AsciiBlocksAvx512(const char* data, size_t at,
                                                                     size_t size) {
  for (; at + 256 <= size; at += 256) {
    const __m512i any = _mm512_or_si512(
        _mm512_or_si512(_mm512_loadu_si512(data + at), _mm512_loadu_si512(data + at + 64)),
        _mm512_or_si512(_mm512_loadu_si512(data + at + 128), _mm512_loadu_si512(data + at + 192)));
    if (_mm512_movepi8_mask(any) != 0) break;
  }
  return at;
}

const bool kHaveAvx512 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}();
#endif

}  // namespace

size_t Utf8Text::CharacterAt(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead < 0x80           ? 1
                        : (lead >> 5) == 0x6  ? 2
                        : (lead >> 4) == 0xE  ? 3
                        : (lead >> 3) == 0x1E ? 4
                                              : 1;
  if (at + length > text.size()) return 1;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// Whole blocks first while none of their bytes has its high bit set, then eight bytes at a
// time: downloads are long runs of ASCII.
size_t Utf8Text::AsciiEnd(std::string_view text, size_t at) {
  const char* data = text.data();
#if defined(__x86_64__)
  if (kHaveAvx512) at = AsciiBlocksAvx512(data, at, text.size());
#endif
#if defined(__SSE2__)
  for (; at + 64 <= text.size(); at += 64) {
    const auto load = [&](size_t offset) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + offset));
    };
    const __m128i any =
        _mm_or_si128(_mm_or_si128(load(0), load(16)), _mm_or_si128(load(32), load(48)));
    if (_mm_movemask_epi8(any) != 0) break;
  }
#endif
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  for (uint64_t word = 0; at + sizeof word <= text.size(); at += sizeof word) {
    std::memcpy(&word, data + at, sizeof word);
    if (word & kHighBits) break;
  }
  while (at < text.size() && static_cast<unsigned char>(data[at]) < 0x80) ++at;
  return at;
}

size_t Utf8Text::Length(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t ascii = AsciiEnd(text, at);
    count += ascii - at;
    at = ascii;
    if (at == text.size()) break;
    at += CharacterAt(text, at);
    ++count;
  }
  return count;
}

std::string Utf8Text::Left(std::string_view text, size_t count) {
  size_t at = 0;
  for (; at < text.size() && count > 0; --count) at += CharacterAt(text, at);
  return std::string(text.substr(0, at));
}

std::string Utf8Text::LeftBytes(std::string_view text, size_t bytes) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t next = at + CharacterAt(text, at);
    if (next > bytes) break;
    at = next;
  }
  return std::string(text.substr(0, at));
}

std::string Utf8Text::Fit(std::string_view text, size_t width, char fill) {
  std::string fitted = Left(text, width);
  const size_t length = Length(fitted);
  if (length < width) fitted.append(width - length, fill);
  return fitted;
}

}  // namespace velmora
