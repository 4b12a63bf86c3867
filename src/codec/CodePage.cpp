/*
 * Converts between UTF-8 and either Windows-1252 bytes or UTF-16 code units through shared
 * helpers. NextCodePoint decodes UTF-8 one code point at a time, giving U+FFFD for bad input, and
 * AppendUtf8 encodes one code point. AppendUnit writes a unit low byte first, and one 32-entry
 * table drives both directions of the code-page mapping. The u16string conversions pass through
 * the little-endian byte forms, so surrogate handling lives in one place.
 */
#include "codec/CodePage.h"

#include <array>
#include <cstdint>

#include "base/Utf8Text.h"

namespace velmora {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Code points of the bytes 0x80 to 0x9F; the unassigned ones map to themselves.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only 0x80 to 0x9F are looked up; every other byte equals its code point.
char32_t AnsiToCodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

int CodePointToAnsi(char32_t codePoint) {
  // ASCII and 0xA0 to 0xFF map back unchanged. Anything else is searched among the 32 table
  // entries, so code points absent from it, such as U+0100, give -1.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    return static_cast<int>(codePoint);
  }
  for (size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == codePoint) return static_cast<int>(0x80 + i);
  }
  return -1;
}

void AppendUtf8(std::string& text, char32_t codePoint) {
  // Example U+00E9: 0xE9 >> 6 is 3, giving 0xC3, and 0xE9 & 0x3F is 0x29, giving 0xA9.
  if (codePoint < 0x80) {
    text += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    text += static_cast<char>(0xC0 | (codePoint >> 6));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    text += static_cast<char>(0xE0 | (codePoint >> 12));
    text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (codePoint >> 18));
    text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// Decodes the character at `position` and advances past it; a byte that starts no valid
// sequence (overlong, surrogate, beyond U+10FFFF, cut short) is consumed alone as U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& position) {
  // position must be below text.size(). It moves past the lead byte at once, so on any failure
  // exactly one byte is consumed, and each following continuation byte becomes its own U+FFFD.
  const auto lead = static_cast<unsigned char>(text[position++]);
  if (lead < 0x80) return lead;
  int length = 0;
  char32_t codePoint = 0;
  char32_t minimum = 0;
  // Leads 0xC0, 0xC1 and 0xF5 and above, and lone continuation bytes, fall to the else branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 1, codePoint = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 2, codePoint = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 3, codePoint = lead & 0x07, minimum = 0x10000;
  } else {
    return kReplacementCharacter;
  }
  if (position + length > text.size()) return kReplacementCharacter;
  for (int i = 0; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[position + i]);
    if ((next & 0xC0) != 0x80) return kReplacementCharacter;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  // minimum rejects overlong forms. Example E2 82 AC: 0x2, then (0x2 << 6) | 0x02 = 0x82, then
  // (0x82 << 6) | 0x2C = 0x20AC.
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return kReplacementCharacter;
  }
  position += length;
  return codePoint;
}

void AppendUnit(Bytes& bytes, uint16_t unit) {
  bytes += static_cast<char>(unit & 0xFF);
  bytes += static_cast<char>(unit >> 8);
}

bool IsHighSurrogate(uint16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(uint16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::string CodePage::AnsiToUtf8(std::string_view bytes) {
  std::string text;
  AnsiToUtf8(bytes, text);
  return text;
}

void CodePage::AnsiToUtf8(std::string_view bytes, std::string& text) {
  text.clear();
  text.reserve(bytes.size());
  // Downloads are mostly ASCII, which needs no conversion: copy such runs whole.
  for (size_t position = 0; position < bytes.size();) {
    // Whatever AsciiEnd returns, the byte there is converted alone and the scan resumes one past
    // it.
    const size_t ascii = Utf8Text::AsciiEnd(bytes, position);
    text.append(bytes.substr(position, ascii - position));
    if (ascii == bytes.size()) break;
    AppendUtf8(text, AnsiToCodePoint(static_cast<unsigned char>(bytes[ascii])));
    position = ascii + 1;
  }
}

Bytes CodePage::Utf8ToAnsi(std::string_view text, char replacement) {
  Bytes bytes;
  bytes.reserve(text.size());
  for (size_t position = 0; position < text.size();) {
    const int byte = CodePointToAnsi(NextCodePoint(text, position));
    // An invalid UTF-8 byte decodes to U+FFFD, which the code page lacks, so each such byte gives
    // one replacement.
    bytes += byte < 0 ? replacement : static_cast<char>(byte);
  }
  return bytes;
}

Bytes CodePage::Utf16ToAnsi(std::u16string_view units, char replacement) {
  Bytes bytes;
  bytes.reserve(units.size());
  for (const char16_t unit : units) {
    // Each unit is mapped alone, so a character outside the BMP gives two replacement bytes.
    const int byte = CodePointToAnsi(unit);
    bytes += byte < 0 ? replacement : static_cast<char>(byte);
  }
  return bytes;
}

Bytes CodePage::Utf8ToUtf16Le(std::string_view text) {
  Bytes bytes;
  // No UTF-8 sequence more than doubles in length as UTF-16, so this reservation covers any input.
  bytes.reserve(text.size() * 2);
  for (size_t position = 0; position < text.size();) {
    const char32_t codePoint = NextCodePoint(text, position);
    if (codePoint < 0x10000) {
      AppendUnit(bytes, static_cast<uint16_t>(codePoint));
    } else {
      // Example U+1F600: offset 0xF600 gives 0xD800 | 0x3D = 0xD83D and 0xDC00 | 0x200 = 0xDE00.
      const char32_t offset = codePoint - 0x10000;
      AppendUnit(bytes, static_cast<uint16_t>(0xD800 | (offset >> 10)));
      AppendUnit(bytes, static_cast<uint16_t>(0xDC00 | (offset & 0x3FF)));
    }
  }
  return bytes;
}

std::string CodePage::Utf16LeToUtf8(std::string_view bytes) {
  std::string text;
  const auto unitAt = [&](size_t index) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[2 * index]) |
                                 static_cast<unsigned char>(bytes[2 * index + 1]) << 8);
  };
  const size_t units = bytes.size() / 2;
  for (size_t i = 0; i < units; ++i) {
    const uint16_t unit = unitAt(i);
    // A high surrogate combines only with a directly following low one, and ++i skips that unit:
    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(unitAt(i + 1))) {
      AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(++i) - 0xDC00));
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      AppendUtf8(text, kReplacementCharacter);
    } else {
      AppendUtf8(text, unit);
    }
  }
  // A trailing odd byte adds one U+FFFD after all complete units.
  if (bytes.size() % 2 != 0) AppendUtf8(text, kReplacementCharacter);
  return text;
}

std::u16string CodePage::Utf8ToUtf16(std::string_view text) {
  const Bytes bytes = Utf8ToUtf16Le(text);
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return units;
}

std::string CodePage::Utf16ToUtf8(std::u16string_view units) {
  Bytes bytes;
  bytes.reserve(units.size() * 2);
  // Serialized little-endian so that Utf16LeToUtf8's surrogate handling applies unchanged.
  for (const char16_t unit : units) AppendUnit(bytes, unit);
  return Utf16LeToUtf8(bytes);
}

}  // namespace velmora
