#include "codec/vlmCodeHex.h"

#include <gtest/gtest.h>

#include <random>

namespace velmora {
namespace {

using namespace std::string_literals;

TEST(vlmCodeHex, EncodesTwoUpperCaseDigitsPerByte) {
  vlmCodeHex hex;
  EXPECT_EQ(hex.EnCodeB2S("\x00\x7F\xFF"s), "007FFF");
  EXPECT_EQ(hex.EnCodeB2S("\x00\xAB"s), "00AB");
  EXPECT_EQ(hex.EnCodeB2S(""), "");
  Bytes all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  const std::string encoded = hex.EnCodeB2S(all);
  EXPECT_EQ(encoded.substr(0, 8), "00010203");
  EXPECT_EQ(encoded.substr(2 * 0xA0, 4), "A0A1");
  EXPECT_EQ(hex.DeCodeS2B(encoded), all);
}

TEST(vlmCodeHex, DecodesPairsUpToTheFirstNonDigit) {
  const struct {
    const char* text;
    Bytes bytes;
  } cases[] = {
      {"00ab", "\x00\xAB"s},
      {"00AB", "\x00\xAB"s},
      {"ABC", "\xAB"s},
      {"A", ""},
      {"", ""},
      {"1Z", "\x01"s},
      {"Z1", "\x00"s},
      {"  ", "\x00"s},
      {"fF10", "\xFF\x10"s},
      {"\u00E40", "\x00"s},
      {"0\u00E4", "\x00"s},
  };
  vlmCodeHex hex;
  for (const auto& c : cases) EXPECT_EQ(hex.DeCodeS2B(c.text), c.bytes) << c.text;
}

TEST(vlmCodeHex, RandomBytesRoundTrip) {
  std::mt19937 random(4);
  vlmCodeHex hex;
  for (size_t size = 0; size < 3000; size += 53) {
    Bytes data(size, '\0');
    for (auto& c : data) c = static_cast<char>(random());
    const std::string text = hex.EnCodeB2S(data);
    ASSERT_EQ(text.size(), 2 * size);
    ASSERT_EQ(hex.DeCodeS2B(text), data) << size;
  }
}

TEST(vlmCodeHex, TextModes) {
  vlmCodeHex hex;
  EXPECT_EQ(hex.EnCode("Ab", true), "4162");
  EXPECT_EQ(hex.EnCode("Ab", false), "41006200");
  EXPECT_EQ(hex.EnCode("\u00E4\u20AC", true), "E480");
  EXPECT_EQ(hex.DeCode("E480", true), "\u00E4\u20AC");
  EXPECT_EQ(hex.DeCode("41006200", false), "Ab");
}

}  // namespace
}  // namespace velmora
