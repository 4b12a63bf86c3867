#include "codec/vlmCodeBase64.h"

#include <gtest/gtest.h>

#include <random>

#include "codec/CodePage.h"
#include "support/ErrorLogSandbox.h"

namespace velmora {
namespace {

using namespace std::string_literals;

constexpr std::string_view kAlphabet = vlmCodeBase64::kStandardAlphabet;

// The layout written out the long way: groups with the first byte least significant, and a
// line break before any character that would stand at a position p with (p + 2) % 76 == 0.
std::string Reference(const Bytes& data) {
  std::string plain;
  for (size_t i = 0; i < data.size(); i += 3) {
    uint32_t v = 0;
    for (size_t k = 0; k < 3 && i + k < data.size(); ++k) {
      v += static_cast<uint32_t>(static_cast<unsigned char>(data[i + k])) << (8 * k);
    }
    for (int k = 0; k < 4; ++k, v /= 64) plain += kAlphabet[v % 64];
  }
  if (data.size() % 3 != 0)
    plain.replace(plain.size() - (3 - data.size() % 3), std::string::npos, 3 - data.size() % 3,
                  '=');
  std::string text;
  for (const char c : plain) {
    if ((text.size() + 2) % 76 == 0) text += "\r\n";
    text += c;
  }
  return text;
}

Bytes RandomBytes(std::mt19937& random, size_t size) {
  Bytes data(size, '\0');
  for (auto& c : data) c = static_cast<char>(random());
  return data;
}

TEST(vlmCodeBase64, EncodesLowBitsFirst) {
  const struct {
    Bytes bytes;
    const char* text;
  } cases[] = {
      {"", ""},
      {"\x01", "BA=="},
      {"\x01\x02", "BIA="},
      {"\x01\x02\x03", "BIwA"},
      {"\x00\x00\x00"s, "AAAA"},
      {"\xFF\xFF\xFF", "////"},
  };
  vlmCodeBase64 base64;
  for (const auto& c : cases) EXPECT_EQ(base64.EnCodeB2S(c.bytes), c.text);
}

TEST(vlmCodeBase64, BreaksLinesAfter74Characters) {
  vlmCodeBase64 base64;
  const std::string one = base64.EnCodeB2S(Bytes(57, 'x'));
  ASSERT_EQ(one.size(), 78u);
  EXPECT_EQ(one.substr(74, 2), "\r\n");
  EXPECT_EQ(one.find('\r'), 74u);

  std::mt19937 random(1);
  for (size_t size = 0; size <= 700; ++size) {
    const Bytes data = RandomBytes(random, size);
    const std::string text = base64.EnCodeB2S(data);
    ASSERT_EQ(text, Reference(data)) << size;
  }
  const Bytes large = RandomBytes(random, 100000);
  EXPECT_EQ(base64.EnCodeB2S(large), Reference(large));
}

TEST(vlmCodeBase64, Decodes) {
  const struct {
    std::string text;
    Bytes bytes;
  } cases[] = {
      {"", ""},
      {"BA==", "\x01"},
      {"BIA=", "\x01\x02"},
      {"BIwA", "\x01\x02\x03"},
      {"B\r\nI\r\nw\r\nA\r\n", "\x01\x02\x03"},
      {"\tBI A", "\x01\x02\x00"s},                // a blank counts as "A"
      {"BA==BIwA", "\x01\x00\x00\x01\x02\x03"s},  // "=" inside shortens nothing
      {"BA", "\x01"},                             // short last group
      {"BIw", "\x01\x02"},
      {"B", ""},
      {"BIwAB", "\x01\x02\x03"},
      {"B\u00E4A=", "\x01\x00"s},         // "ä" lies outside the alphabet
      {"B\u65E5A==", "\x01"},             // no ANSI byte: dropped
      {"\x1E\x1F BAA", "\x00\x10\x00"s},  // 30 is dropped, 31 is kept
  };
  vlmCodeBase64 base64;
  for (const auto& c : cases) {
    EXPECT_EQ(base64.DeCodeS2B(c.text), c.bytes) << c.text;
    Bytes out = "stale";
    base64.Base64DeCodeFASTBA(c.text, out);
    EXPECT_EQ(out, c.bytes);
  }
}

// Text that comes in pieces decodes as the whole text does, wherever it is cut.
TEST(vlmCodeBase64, PiecesDecodeAsTheWhole) {
  const std::string texts[] = {
      "BA==",
      "BIA=",
      "BIwA",
      "B\r\nI\r\nw\r\nA\r\n",
      "BA==BIwA",
      "BIw",
      "B",
      "BIwAB",
      "BIwABIwAB=",
      "BIwABA==\r\n",
      "BIwA=A==BIwAB=w",
      "\x1E\x1F BAA",
      "BIwABIwA\x01BI=",
  };
  vlmCodeBase64 base64;
  for (const auto& text : texts) {
    const Bytes whole = base64.DeCodeS2B(text);
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      for (size_t second = cut; second <= text.size(); ++second) {
        vlmCodeBase64::Decoder decoder(base64);
        Bytes out;
        decoder.Add(std::string_view(text).substr(0, cut), out);
        decoder.Add(std::string_view(text).substr(cut, second - cut), out);
        decoder.Add(std::string_view(text).substr(second), out);
        decoder.Finish(out);
        EXPECT_EQ(out, whole) << text << " cut at " << cut << " and " << second;
      }
    }
  }
}

TEST(vlmCodeBase64, RandomBytesRoundTrip) {
  std::mt19937 random(2);
  vlmCodeBase64 base64;
  for (size_t size = 0; size <= 1000; ++size) {
    const Bytes data = RandomBytes(random, size);
    ASSERT_EQ(base64.DeCodeS2B(base64.EnCodeB2S(data)), data) << size;
  }
}

TEST(vlmCodeBase64, TextsRoundTripInBothModes) {
  vlmCodeBase64 base64;
  std::string everyAnsiCharacter;
  for (int byte = 1; byte < 256; ++byte) {
    everyAnsiCharacter += CodePage::AnsiToUtf8(Bytes(1, static_cast<char>(byte)));
  }
  EXPECT_EQ(base64.DeCode(base64.EnCode(everyAnsiCharacter, true), true), everyAnsiCharacter);
  const std::string unicode = "Grüße, 日本 \U0001F600";
  EXPECT_EQ(base64.DeCode(base64.EnCode(unicode, false), false), unicode);
  EXPECT_EQ(base64.EnCode("A", false), "BBA=");
}

TEST(vlmCodeBase64, AnotherAlphabet) {
  testing::ErrorLogSandbox sandbox;
  vlmCodeBase64 base64;
  std::string reversed(kAlphabet.rbegin(), kAlphabet.rend());
  base64.InitRadixTable(reversed);
  EXPECT_EQ(base64.EnCodeB2S("\x01\x02\x03"), "+3P/");
  EXPECT_EQ(base64.DeCodeS2B("+3P/"), "\x01\x02\x03");
  EXPECT_TRUE(sandbox.Entries().empty());

  base64.InitRadixTable("too short");
  EXPECT_EQ(base64.EnCodeB2S("\x01\x02\x03"), "+3P/");
  EXPECT_EQ(sandbox.Entries().size(), 1u);
}

}  // namespace
}  // namespace velmora
