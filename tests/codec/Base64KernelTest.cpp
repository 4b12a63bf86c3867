#include "codec/Base64Kernel.h"

#include <gtest/gtest.h>

#include <cstdio>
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

// Every kernel this processor runs writes what the scalar one writes, as two lines.
TEST(Base64Kernel, EveryKernelEncodesEveryBlockAlike) {
  const struct {
    const char* name;
    bool present;
    void (*encode)(const Alphabet&, const unsigned char*, size_t, char*);
  } kernels[] = {{"AVX2", HaveAvx2(), EncodeBlocksAvx2},
                 {"AVX-512 VBMI", HaveAvx512Vbmi(), EncodeBlocksAvx512}};
  std::string shuffled(vlmCodeBase64::kStandardAlphabet);
  std::mt19937 random(9);
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  for (const std::string_view letters :
       {vlmCodeBase64::kStandardAlphabet, std::string_view(shuffled)}) {
    const Tables tables = TablesFor(letters);
    for (int round = 0; round < 200; ++round) {
      // Three blocks; the AVX2 kernel reads one byte past the last.
      constexpr size_t kBlocks = 3;
      unsigned char in[kBlocks * kBlockBytes + 1];
      for (auto& byte : in) byte = static_cast<unsigned char>(random());
      std::string expected;
      for (size_t b = 0; b < kBlocks; ++b) {
        const std::string text = Expected(tables.alphabet, in + b * kBlockBytes);
        char out[kBlockCharacters];
        EncodeBlockScalar(tables.pairs, in + b * kBlockBytes, out);
        ASSERT_EQ(std::string(out, kBlockCharacters), text);
        expected += text.substr(0, kLineLength) + "\r\n" + text.substr(kLineLength) + "\r\n";
      }
      for (const auto& kernel : kernels) {
        if (!kernel.present) continue;
        std::string lines(kBlocks * kBlockLines + 64, '#');
        kernel.encode(tables.alphabet, in, kBlocks, lines.data());
        ASSERT_EQ(lines.substr(0, kBlocks * kBlockLines), expected) << kernel.name;
        ASSERT_EQ(lines.substr(kBlocks * kBlockLines), std::string(64, '#')) << kernel.name;
      }
    }
  }
  for (const auto& kernel : kernels) {
    if (!kernel.present)
      std::printf("no %s on this processor: that kernel did not run\n", kernel.name);
  }
}

}  // namespace
}  // namespace velmora::base64
