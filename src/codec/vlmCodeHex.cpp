#include "codec/vlmCodeHex.h"

#include <cstring>

#include "codec/CodePage.h"

namespace velmora {
namespace {

int HexDigit(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

vlmCodeHex::vlmCodeHex() {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < table_.size(); ++i) table_[i] = {kDigits[i >> 4], kDigits[i & 0x0F]};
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
  Bytes data(units.size() / 2, '\0');
  for (size_t i = 0; i < data.size(); ++i) {
    int value = 0;
    for (size_t k = 0; k < 2; ++k) {
      const int digit = HexDigit(units[2 * i + k]);
      if (digit < 0) break;
      value = value * 16 + digit;
    }
    data[i] = static_cast<char>(value);
  }
  return data;
}

}  // namespace velmora
