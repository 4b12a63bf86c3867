#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora::base64 {

// 111 input bytes make 148 characters: exactly two lines of 74.
inline constexpr size_t kBlockBytes = 111;
inline constexpr size_t kBlockCharacters = 148;
inline constexpr size_t kLineLength = 74;
// Both lines, each followed by CR LF.
inline constexpr size_t kBlockLines = kBlockCharacters + 4;

// Two output characters for each 12-bit value, the first in the low byte.
using PairTable = std::array<uint16_t, 4096>;
using Alphabet = std::array<char, 64>;

// Encodes one block of 111 bytes into 148 characters, the low six bits of each group's first
// byte first.
void EncodeBlockScalar(const PairTable& pairs, const unsigned char* in, char* out);

// The same for consecutive blocks, each laid out as its two lines with their CR LF (152
// bytes). Needs AVX2, and reads one byte past the last block, which must be readable.
void EncodeBlocksAvx2(const Alphabet& alphabet, const unsigned char* in, size_t blocks, char* out);
bool HaveAvx2();

// The same with AVX-512 VBMI (a byte permute across the whole alphabet); reads nothing past
// the last block.
void EncodeBlocksAvx512(const Alphabet& alphabet, const unsigned char* in, size_t blocks,
                        char* out);
bool HaveAvx512Vbmi();

}  // namespace velmora::base64
