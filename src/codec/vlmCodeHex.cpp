/*
 * Encodes each byte by looking up its two digits in a 256-entry table that the constructor fills
 * once. Decodes by reading UTF-16 code units in pairs.
 */
#include "codec/vlmCodeHex.h"

#include <cstring>

#include "base/HexDigit.h"
#include "codec/CodePage.h"

namespace velmora {
namespace {}  // namespace

vlmCodeHex::vlmCodeHex() {
  for (size_t i = 0; i < table_.size(); ++i) {
    table_[i] = {kUpperHexDigits[i >> 4], kUpperHexDigits[i & 0x0F]};
  }
}

std::string vlmCodeHex::EnCodeB2S(const Bytes& Data) {
  std::string text(Data.size() * 2, '\0');
  char* out = text.data();
  for (const char byte : Data) {
    std::memcpy(out, table_[static_cast<unsigned char>(byte)].data(), 2);
    out += 2;
  }
  return text;
}

Bytes vlmCodeHex::DeCodeS2B(const std::string& Text) {
  // Pairs count UTF-16 code units, as the platform's characters.
  const std::u16string units = CodePage::Utf8ToUtf16(Text);
  // An odd count drops its last unit, so five units give two bytes.
  Bytes data(units.size() / 2, '\0');
  for (size_t i = 0; i < data.size(); ++i) {
    int value = 0;
    for (size_t k = 0; k < 2; ++k) {
      const int digit = HexDigitValue(units[2 * i + k]);
      // Digits read before the break are kept, so "AZ" gives 10.
      if (digit < 0) break;
      value = value * 16 + digit;
    }
    data[i] = static_cast<char>(value);
  }
  return data;
}

}  // namespace velmora
