/*
 * Tests the MD5 hasher: known digests for text and byte input, how text becomes single-byte
 * code-page bytes before hashing, digest matching, and the one value that both salt accessors
 * share.
 */
#include "codec/vlmHashMD5API.h"

#include <gtest/gtest.h>

#include "codec/CodePage.h"
#include "codec/vlmCodeHex.h"

namespace velmora {
namespace {

using namespace std::string_literals;

// Digests come back as raw bytes in a string; hex makes them comparable with the expected digest
// text.
std::string Hex(const std::string& digest) {
  return vlmCodeHex().EnCode(digest, true);
}

TEST(vlmHashMD5API, Rfc1321TestSuite) {
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  vlmHashMD5API md5;
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(md5.Hash(c.text)), c.digest) << c.text;
    EXPECT_EQ(Hex(md5.HashBA(c.text)), c.digest) << c.text;
  }
  // HashSize counts bits: 128 bits, 16 bytes.
  EXPECT_EQ(md5.HashSize(), 128);
}

TEST(vlmHashMD5API, TextsHashTheirAnsiBytes) {
  vlmHashMD5API md5;
  // The literal is split so that \xDF is not read together with the following e as one longer hex
  // escape.
  EXPECT_EQ(md5.Hash("Grüße"), md5.HashBA("Gr\xFC\xDF"
                                          "e"));
  // A character with no byte in the code page hashes as a zero byte; the s suffix keeps that byte,
  // where a plain literal would end the string at it.
  EXPECT_EQ(md5.Hash("\u65E5"), md5.HashBA("\x00"s));
  // Outside the Basic Multilingual Plane: one zero byte per UTF-16 unit.
  EXPECT_EQ(md5.Hash("a\U0001F600b"), md5.HashBA("a\x00\x00"s + "b"));
  // A file read as text hashes to the digest of its bytes.
  const Bytes bytes = "\x00\x81\x8D\xFF"s;
  EXPECT_EQ(md5.Hash(CodePage::AnsiToUtf8(bytes)), md5.HashBA(bytes));
}

TEST(vlmHashMD5API, Matching) {
  vlmHashMD5API md5;
  const std::string digest = md5.Hash("report");
  EXPECT_TRUE(md5.Matching("report", digest));
  EXPECT_TRUE(md5.MatchingBA("report", digest));
  std::string changed = CodePage::Utf8ToAnsi(digest);
  // Flips one bit of the digest's eighth byte, so a digest changed anywhere must not match.
  changed[7] = static_cast<char>(changed[7] ^ 1);
  EXPECT_FALSE(md5.Matching("report", CodePage::AnsiToUtf8(changed)));
  EXPECT_FALSE(md5.Matching("Report", digest));
}

TEST(vlmHashMD5API, SaltsShareOneValueAndTakeNoPartInDigests) {
  vlmHashMD5API md5;
  md5.SetPublicSalt("pepper");
  // Public and private salt are one value, padded with zero bytes to 16 and cut to 16, as the next
  // two checks show.
  EXPECT_EQ(md5.PrivateSalt(), "pepper" + std::string(10, '\0'));
  md5.SetPrivateSalt("a salt longer than sixteen");
  EXPECT_EQ(md5.PublicSalt(), "a salt longer th");
  // The salt leaves the digest of abc unchanged, and afterwards the salt reads back as that very
  // digest.
  EXPECT_EQ(Hex(md5.Hash("abc")), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(Hex(md5.PublicSalt()), "900150983CD24FB0D6963F7D28E17F72");

  md5.SaltGenerate(0);
  const std::string first = md5.PublicSalt();
  md5.SaltGenerate(0);
  EXPECT_EQ(CodePage::Utf8ToAnsi(first).size(), 16u);
  EXPECT_NE(md5.PublicSalt(), first);
}

}  // namespace
}  // namespace velmora
