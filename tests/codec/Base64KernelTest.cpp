#include "codec/Base64Kernel.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "codec/vlmCodeBase64.h"

namespace velmora::base64 {
namespace {

struct Tables {
  Alphabet alphabet;
  PairTable pairs;
};

Tables TablesFor(std::string_view letters) {
  Tables tables;
  for (size_t i = 0; i < 64; ++i) tables.alphabet[i] = letters[i];
  for (uint32_t v = 0; v < 4096; ++v) {
    tables.pairs[v] = static_cast<uint16_t>(static_cast<unsigned char>(letters[v & 63]) |
                                            static_cast<unsigned char>(letters[v >> 6]) << 8);
  }
  return tables;
}

std::string Expected(const Alphabet& alphabet, const unsigned char* in) {
  std::string text;
  for (size_t g = 0; g < kBlockBytes; g += 3) {
    uint32_t v = in[g] | in[g + 1] << 8 | in[g + 2] << 16;
    for (int k = 0; k < 4; ++k, v >>= 6) text += alphabet[v & 63];
  }
  return text;
}

TEST(Base64Kernel, BothKernelsEncodeEveryBlockAlike) {
  std::string shuffled(vlmCodeBase64::kStandardAlphabet);
  std::mt19937 random(9);
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  for (const std::string_view letters :
       {vlmCodeBase64::kStandardAlphabet, std::string_view(shuffled)}) {
    const Tables tables = TablesFor(letters);
    for (int round = 0; round < 200; ++round) {
      unsigned char in[kBlockBytes + 1];  // the vector kernel reads one byte past the block
      for (auto& byte : in) byte = static_cast<unsigned char>(random());
      const std::string expected = Expected(tables.alphabet, in);
      char out[kBlockCharacters];
      EncodeBlockScalar(tables.pairs, in, out);
      ASSERT_EQ(std::string(out, kBlockCharacters), expected);
      if (!HaveAvx2()) continue;
      char lines[kBlockLines];
      EncodeBlocksAvx2(tables.alphabet, in, 1, lines);
      ASSERT_EQ(std::string(lines, kBlockLines),
                expected.substr(0, kLineLength) + "\r\n" + expected.substr(kLineLength) + "\r\n");
    }
  }
  if (!HaveAvx2()) GTEST_SKIP() << "no AVX2 on this processor: only the scalar kernel ran";
}

}  // namespace
}  // namespace velmora::base64
