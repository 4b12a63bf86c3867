#pragma once

#include <string>
#include <string_view>

#include "base/Bytes.h"

namespace velmora {

// Conversions between UTF-8 text and the byte forms the system speaks: the ANSI code page
// (Windows-1252) and UTF-16LE code units.
class CodePage {
 public:
  // Windows-1252 bytes as UTF-8; the five unassigned bytes become U+0081, U+008D, U+008F,
  // U+0090 and U+009D, as Windows maps them.
  static std::string AnsiToUtf8(std::string_view bytes);
  // The same into `text`, which keeps its memory for the next call.
  static void AnsiToUtf8(std::string_view bytes, std::string& text);

  // UTF-8 as Windows-1252 bytes; a character the code page lacks, or a byte that is no valid
  // UTF-8, becomes `replacement`.
  static Bytes Utf8ToAnsi(std::string_view text, char replacement = '?');

  // UTF-16 code units as Windows-1252 bytes, one byte per unit, as the platform's character
  // table maps them: a unit the code page lacks (a surrogate among them) becomes `replacement`.
  static Bytes Utf16ToAnsi(std::u16string_view units, char replacement = '?');

  // UTF-8 as UTF-16 code units, low byte first; invalid UTF-8 becomes U+FFFD.
  static Bytes Utf8ToUtf16Le(std::string_view text);

  // UTF-16LE code units as UTF-8; an unpaired surrogate or an odd last byte becomes U+FFFD.
  static std::string Utf16LeToUtf8(std::string_view bytes);

  // The same between UTF-8 and UTF-16 code units held as such.
  static std::u16string Utf8ToUtf16(std::string_view text);
  static std::string Utf16ToUtf8(std::u16string_view units);
};

}  // namespace velmora
