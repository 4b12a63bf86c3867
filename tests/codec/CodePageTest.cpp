#include "codec/CodePage.h"

#include <gtest/gtest.h>

#include <random>

namespace velmora {
namespace {

using namespace std::string_literals;

TEST(CodePage, EveryAnsiByteRoundTrips) {
  for (int byte = 0; byte < 256; ++byte) {
    const Bytes ansi(1, static_cast<char>(byte));
    EXPECT_EQ(CodePage::Utf8ToAnsi(CodePage::AnsiToUtf8(ansi)), ansi) << byte;
  }
}

TEST(CodePage, AnsiBytesMapToWindowsCharacters) {
  const struct {
    unsigned char byte;
    const char* utf8;
  } cases[] = {
      {0x41, "A"},      {0x80, "\u20AC"}, {0x81, "\u0081"}, {0x8A, "\u0160"},
      {0x8D, "\u008D"}, {0x8F, "\u008F"}, {0x90, "\u0090"}, {0x9D, "\u009D"},
      {0x9F, "\u0178"}, {0xA0, "\u00A0"}, {0xC4, "\u00C4"}, {0xDF, "\u00DF"},
      {0xE4, "\u00E4"}, {0xFF, "\u00FF"}, {0x96, "\u2013"}, {0x99, "\u2122"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodePage::AnsiToUtf8(Bytes(1, static_cast<char>(c.byte))), c.utf8) << int(c.byte);
  }
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeTheReplacementByte) {
  const struct {
    std::string utf8;
    char replacement;
    Bytes ansi;
  } cases[] = {
      {"Grüße €5", '?',
       "Gr\xFC\xDF"
       "e \x80"
       "5"},
      {"日本", '?', "??"},
      {"a日b", '\0', "a\0b"s},
      {"\u0080", '?', "?"},          // a C1 control that Windows-1252 assigns elsewhere
      {"\xFF", '?', "?"},            // no UTF-8 at all
      {"\xC0\x80", '?', "??"},       // overlong
      {"\xE2\x82", '?', "??"},       // cut short
      {"\xED\xA0\x80", '?', "???"},  // an encoded surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(CodePage::Utf8ToAnsi(c.utf8, c.replacement), c.ansi);
}

TEST(CodePage, Utf16LittleEndianCodeUnits) {
  EXPECT_EQ(CodePage::Utf8ToUtf16Le("a\u00E4\u20AC\U0001F600"),
            "a\0\xE4\0\xAC\x20\x3D\xD8\x00\xDE"s);
  EXPECT_EQ(CodePage::Utf16LeToUtf8("a\0\xE4\0\xAC\x20\x3D\xD8\x00\xDE"s),
            "a\u00E4\u20AC\U0001F600");
  EXPECT_EQ(CodePage::Utf8ToUtf16Le(""), "");
}

TEST(CodePage, BrokenUtf16BecomesReplacementCharacters) {
  const struct {
    Bytes utf16;
    std::string utf8;
  } cases[] = {
      {"\x3D\xD8"s, "\uFFFD"},  // high surrogate at the end
      {"\x3D\xD8"
       "a\0"s,
       "\uFFFD"
       "a"},                    // high surrogate before a plain unit
      {"\x00\xDE"s, "\uFFFD"},  // lone low surrogate
      {"a\0b"s, "a\uFFFD"},     // odd last byte
  };
  for (const auto& c : cases) EXPECT_EQ(CodePage::Utf16LeToUtf8(c.utf16), c.utf8);
}

Bytes Unit(uint32_t unit) {
  return {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
}

TEST(CodePage, RandomTextRoundTripsThroughUtf16) {
  std::mt19937 random(7);
  std::uniform_int_distribution<uint32_t> codePoint(1, 0x10FFFF - 0x800);
  for (int round = 0; round < 200; ++round) {
    Bytes utf16;
    for (int i = 0; i < 20; ++i) {
      uint32_t c = codePoint(random);
      if (c >= 0xD800) c += 0x800;  // skip the surrogate block
      if (c < 0x10000) {
        utf16 += Unit(c);
      } else {
        utf16 += Unit(0xD800 | ((c - 0x10000) >> 10)) + Unit(0xDC00 | ((c - 0x10000) & 0x3FF));
      }
    }
    EXPECT_EQ(CodePage::Utf8ToUtf16Le(CodePage::Utf16LeToUtf8(utf16)), utf16);
  }
}

}  // namespace
}  // namespace velmora
