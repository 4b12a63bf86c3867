#include "FileDecoder.h"

#include <gtest/gtest.h>

#include <random>

#include "codec/vlmCodeBase64.h"
#include "codec/vlmCompZlib.h"

namespace velmora::server {
namespace {

using Outcome = FileDecoder::Outcome;

struct Decoded {
  Outcome outcome;
  Bytes file;
};

// Decodes the text in pieces of `piece` bytes.
Decoded Decode(const std::string& text, bool base64, bool zlib, uint64_t maxBytes,
               size_t piece = 1000) {
  Decoded result{Outcome::Decoded, {}};
  FileDecoder decoder(
      base64, zlib, maxBytes, [&result](std::string_view data) { result.file.append(data); },
      base64 ? text.size() / 4 * 3 + 3 : text.size());
  for (size_t at = 0; at < text.size(); at += piece) decoder.Add(text.substr(at, piece));
  result.outcome = decoder.Finish();
  return result;
}

Bytes Random(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  Bytes data(size, '\0');
  for (auto& byte : data) byte = static_cast<char>(generator() % 7);  // compresses somewhat
  return data;
}

// What the tool sends decodes to the file it sent, whatever the pieces are, the same as the
// codecs decode it whole.
TEST(FileDecoder, DecodesWhatTheToolSends) {
  const Bytes file = Random(300000, 1);
  Bytes packed = file;
  vlmCompZlib().CompressBA(packed, 0);
  const std::string text = vlmCodeBase64().EnCodeB2S(packed);
  for (const size_t piece : {1u, 7u, 4096u, 1u << 20}) {
    const auto decoded = Decode(text, true, true, 1u << 20, piece);
    EXPECT_EQ(decoded.outcome, Outcome::Decoded) << piece;
    EXPECT_EQ(decoded.file, file) << piece;
  }
  EXPECT_EQ(Decode(vlmCodeBase64().EnCodeB2S(file), true, false, 1u << 20).file, file);
  EXPECT_EQ(Decode(file, false, false, 1u << 20).file, file);
  // Trailing bytes after the compressed stream are no part of it.
  EXPECT_EQ(Decode(packed + "trailing", false, true, 1u << 20).file, file);
}

// Refused: a file larger than the limit (a compressed one by its length in front, before it is
// inflated), a length in front that does not match the stream, text that gives nothing.
TEST(FileDecoder, RefusesWhatDoesNotFit) {
  Bytes zeros(2u << 20, '\0');
  vlmCompZlib().CompressBA(zeros, 0);
  const Bytes small = Random(5000, 2);
  Bytes packed = small;
  vlmCompZlib().CompressBA(packed, 0);
  Bytes longer = packed;
  longer[0] = static_cast<char>(longer[0] - 1);  // says one byte less than comes
  Bytes shorter = packed;
  shorter[0] = static_cast<char>(shorter[0] + 1);
  const struct {
    std::string name;
    Bytes text;
    bool zlib;
    uint64_t maxBytes;
    Outcome outcome;
  } cases[] = {
      {"bomb", zeros, true, 1u << 20, Outcome::TooLarge},
      {"bomb within the limit", zeros, true, 2u << 20, Outcome::Decoded},
      {"plain too large", small, false, 4999, Outcome::TooLarge},
      {"plain at the limit", small, false, 5000, Outcome::Decoded},
      {"stream longer than its length", longer, true, 1u << 20, Outcome::Damaged},
      {"stream shorter than its length", shorter, true, 1u << 20, Outcome::Damaged},
      {"cut stream", packed.substr(0, packed.size() / 2), true, 1u << 20, Outcome::Damaged},
      {"no zlib at all", "not zlib data at all", true, 1u << 20, Outcome::Damaged},
      {"too short for a length", "ab", true, 1u << 20, Outcome::Damaged},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.text, false, c.zlib, c.maxBytes).outcome, c.outcome) << c.name;
  }
  EXPECT_EQ(Decode("\r\n\r\n", true, false, 100).outcome, Outcome::Damaged);
  EXPECT_EQ(Decode("", true, false, 100).outcome, Outcome::Decoded);
}

// Files whose inflated bytes fill the decoder's output exactly when a piece of input runs out
// (repeated bytes compress so well that this happens at many sizes): still whole files.
TEST(FileDecoder, DecodesFilesThatEndAtAnOutputBoundary) {
  constexpr size_t kKiB = 1024;
  constexpr size_t kMiB = 1024 * kKiB;
  const struct {
    size_t size;
    char byte;
  } files[] = {{64 * kKiB, 'x'},    {64 * kKiB - 1, 'x'}, {64 * kKiB + 1, 'x'}, {128 * kKiB, '\0'},
               {1 * kMiB, 'x'},     {2 * kMiB, 'x'},      {3 * kMiB, 'A'},      {3 * kMiB, '&'},
               {3 * kMiB - 1, 'A'}, {3 * kMiB + 1, 'A'},  {4 * kMiB, '\0'},     {8 * kMiB, 'x'},
               {16 * kMiB, 'x'}};
  for (const auto& f : files) {
    const Bytes file(f.size, f.byte);
    Bytes packed = file;
    vlmCompZlib().CompressBA(packed, 0);
    const std::string text = vlmCodeBase64().EnCodeB2S(packed);
    for (const size_t piece : {1u, 3u, 4096u, 256u << 10}) {
      const auto decoded = Decode(text, true, true, 64 * kMiB, piece);
      EXPECT_EQ(decoded.outcome, Outcome::Decoded) << f.size << " of " << f.byte << " in " << piece;
      EXPECT_TRUE(decoded.file == file) << f.size << " of " << f.byte << " in " << piece;
    }
  }
}

// A bomb is refused before anything is inflated; a file past its limit stops at the limit.
TEST(FileDecoder, NothingPastTheLimitIsHandedOn) {
  Bytes zeros(8u << 20, '\0');
  vlmCompZlib().CompressBA(zeros, 0);
  EXPECT_TRUE(Decode(zeros, false, true, 1u << 20).file.empty());
  EXPECT_EQ(Decode(Random(50000, 3), false, false, 10000).file.size(), 10000u);
}

}  // namespace
}  // namespace velmora::server
