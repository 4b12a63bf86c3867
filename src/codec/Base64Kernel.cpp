#include "codec/Base64Kernel.h"

// GCC 12 warns of the "undefined" vectors inside its own AVX-512 VBMI intrinsics.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#include <cstring>

namespace velmora::base64 {
namespace {

constexpr size_t kGroups = kBlockBytes / 3;

uint32_t Group(const unsigned char* in) {
  return in[0] | in[1] << 8 | in[2] << 16;
}

void PutGroup(const PairTable& pairs, uint32_t group, char* out) {
  std::memcpy(out, &pairs[group & 0xFFF], 2);
  std::memcpy(out + 2, &pairs[group >> 12], 2);
}

void PutGroup(const Alphabet& alphabet, uint32_t group, char* out) {
  for (int k = 0; k < 4; ++k, group >>= 6) out[k] = alphabet[group & 63];
}

// Spreads each 3-byte group of both 12-byte lanes into a 32-bit word (b0 | b1 << 8 | b2 << 16)
// and moves its four 6-bit fields, lowest first, into the word's four bytes.
__attribute__((target("avx2"))) __m256i Indices(__m256i raw) {
  const __m256i spread = _mm256_shuffle_epi8(
      raw, _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4,
                            5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
  const __m256i field0 = _mm256_and_si256(spread, _mm256_set1_epi32(0x0000003F));
  const __m256i field1 =
      _mm256_and_si256(_mm256_slli_epi32(spread, 2), _mm256_set1_epi32(0x00003F00));
  const __m256i field2 =
      _mm256_and_si256(_mm256_slli_epi32(spread, 4), _mm256_set1_epi32(0x003F0000));
  const __m256i field3 =
      _mm256_and_si256(_mm256_slli_epi32(spread, 6), _mm256_set1_epi32(0x3F000000));
  return _mm256_or_si256(_mm256_or_si256(field0, field1), _mm256_or_si256(field2, field3));
}

__attribute__((target("avx2"))) __m128i Load16(const unsigned char* in) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
}

// Looks each index up in the 64-character alphabet, held as four 16-character tables.
__attribute__((target("avx2"))) __m256i Translate(__m256i indices, const __m256i tables[4]) {
  __m256i result = _mm256_shuffle_epi8(tables[0], indices);
  for (int t = 1; t < 4; ++t) {
    const __m256i above =
        _mm256_cmpgt_epi8(indices, _mm256_set1_epi8(static_cast<char>(16 * t - 1)));
    result = _mm256_blendv_epi8(result, _mm256_shuffle_epi8(tables[t], indices), above);
  }
  return result;
}

// 24 bytes as two lanes of 12 make 32 characters.
__attribute__((target("avx2"))) __m256i Step(const unsigned char* in, const __m256i tables[4]) {
  return Translate(Indices(_mm256_setr_m128i(Load16(in), Load16(in + 12))), tables);
}

__attribute__((target("avx2"))) void Store(char* at, __m256i characters) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), characters);
}

__attribute__((target("avx2"))) void EncodeLines(const unsigned char* in, char* out,
                                                 const __m256i tables[4],
                                                 const Alphabet& alphabet) {
  // Characters 0 to 73 form the first line, 74 to 147 the second, each followed by CR LF.
  Store(out, Step(in, tables));
  Store(out + 32, Step(in + 24, tables));
  // Characters 64 to 95 straddle the first line's end: stored two places on for the second
  // line, then the first line's last ten put back in front of the line break.
  const __m256i straddling = Step(in + 48, tables);
  Store(out + 66, straddling);
  alignas(32) char head[32];
  Store(head, straddling);
  std::memcpy(out + 64, head, 10);
  std::memcpy(out + 74, "\r\n", 2);
  Store(out + 98, Step(in + 72, tables));
  // Bytes 96 to 107 in one lane (its load reaches byte 111, one past the block), then the
  // block's last group on its own.
  const __m256i rest = Translate(Indices(_mm256_broadcastsi128_si256(Load16(in + 96))), tables);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 130), _mm256_castsi256_si128(rest));
  PutGroup(alphabet, Group(in + 108), out + 146);
  std::memcpy(out + 150, "\r\n", 2);
}

// Spreads 48 bytes into 16 words of (b0 | b1 << 8 | b2 << 16), picks the four 6-bit fields of
// each word into its bytes, lowest first, and looks them up in the alphabet: 64 characters.
// The loads are masked, so that nothing past the block is read.
#define VELMORA_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

VELMORA_AVX512 __m512i Encode48(const unsigned char* in, __mmask64 loaded, __m512i alphabet) {
  alignas(64) static constexpr uint8_t kSpread[64] = {
      0,  1,  2,  2,  3,  4,  5,  5,  6,  7,  8,  8,  9,  10, 11, 11, 12, 13, 14, 14, 15, 16,
      17, 17, 18, 19, 20, 20, 21, 22, 23, 23, 24, 25, 26, 26, 27, 28, 29, 29, 30, 31, 32, 32,
      33, 34, 35, 35, 36, 37, 38, 38, 39, 40, 41, 41, 42, 43, 44, 44, 45, 46, 47, 47};
  const __m512i bytes = _mm512_maskz_loadu_epi8(loaded, in);
  const __m512i words = _mm512_permutexvar_epi8(_mm512_load_si512(kSpread), bytes);
  // Bit offsets of the fields in each 64-bit pair of words; the two bits above a field are
  // ignored by the lookup, which reads six bits of each index.
  const __m512i fields = _mm512_multishift_epi64_epi8(_mm512_set1_epi64(0x322C2620120C0600), words);
  return _mm512_permutexvar_epi8(fields, alphabet);
}

VELMORA_AVX512 void EncodeLinesAvx512(const unsigned char* in, char* out, __m512i alphabet) {
  constexpr __mmask64 k48Bytes = (__mmask64{1} << 48) - 1;
  _mm512_storeu_si512(out, Encode48(in, k48Bytes, alphabet));
  // Characters 64 to 127: those of the second line two places on, behind the first line's
  // CR LF, then the first line's last ten put back in front of it.
  const __m512i middle = Encode48(in + 48, k48Bytes, alphabet);
  _mm512_storeu_si512(out + 66, middle);
  _mm512_mask_storeu_epi8(out + 64, (__mmask64{1} << 10) - 1, middle);
  std::memcpy(out + 74, "\r\n", 2);
  // The last 15 bytes make characters 128 to 147.
  const __m512i last = Encode48(in + 96, (__mmask64{1} << 15) - 1, alphabet);
  _mm512_mask_storeu_epi8(out + 130, (__mmask64{1} << 20) - 1, last);
  std::memcpy(out + 150, "\r\n", 2);
}

}  // namespace

void EncodeBlockScalar(const PairTable& pairs, const unsigned char* in, char* out) {
  for (size_t g = 0; g < kGroups; ++g) PutGroup(pairs, Group(in + 3 * g), out + 4 * g);
}

__attribute__((target("avx2"))) void EncodeBlocksAvx2(const Alphabet& alphabet,
                                                      const unsigned char* in, size_t blocks,
                                                      char* out) {
  __m256i tables[4];
  for (int t = 0; t < 4; ++t) {
    tables[t] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(alphabet.data() + 16 * t)));
  }
  for (size_t block = 0; block < blocks; ++block) {
    EncodeLines(in + kBlockBytes * block, out + kBlockLines * block, tables, alphabet);
  }
}

VELMORA_AVX512 void EncodeBlocksAvx512(const Alphabet& alphabet, const unsigned char* in,
                                       size_t blocks, char* out) {
  const __m512i letters = _mm512_loadu_si512(alphabet.data());
  for (size_t block = 0; block < blocks; ++block) {
    EncodeLinesAvx512(in + kBlockBytes * block, out + kBlockLines * block, letters);
  }
}

bool HaveAvx512Vbmi() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi");
}

bool HaveAvx2() {
  return __builtin_cpu_supports("avx2");
}

}  // namespace velmora::base64
