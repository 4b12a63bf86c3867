/*
 * Encodes byte by byte: letters and digits stay, a blank becomes "+" and anything else becomes a
 * %XY escape. Decoding first converts the text to ANSI bytes, then reverses those rules and gives
 * up on a broken escape.
 */
#include "codec/vlmCodeURL.h"

#include <cmath>

#include "base/HexDigit.h"
#include "codec/CodePage.h"

namespace velmora {
namespace {

bool Unescaped(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string vlmCodeURL::EnCodeB2S(const Bytes& Data) {
  std::string text;
  // Starts at about 1.3 times the input plus two; 10 bytes reserve nearbyint(15.6) = 16.
  text.reserve(static_cast<size_t>(std::nearbyint(1.3 * (Data.size() + 2))));
  for (const char byte : Data) {
    const auto c = static_cast<unsigned char>(byte);
    // A byte yields at most three characters, so the buffer grows by the set interval whenever
    // fewer than three places are left.
    if (text.capacity() - text.size() < 3) text.reserve(text.capacity() + increaseInterval_);
    if (c == ' ') {
      text += '+';
    } else if (Unescaped(c)) {
      text += static_cast<char>(c);
    } else {
      text += '%';
      text += kUpperHexDigits[c >> 4];
      text += kUpperHexDigits[c & 0x0F];
    }
  }
  return text;
}

Bytes vlmCodeURL::DeCodeS2B(const std::string& Text) {
  const Bytes in = CodePage::Utf8ToAnsi(Text);
  Bytes data;
  data.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (c == '+') {
      data += ' ';
    } else if (c != '%') {
      data += static_cast<char>(c);
    } else {
      const int high =
          i + 1 < in.size() ? HexDigitValue(static_cast<unsigned char>(in[i + 1])) : -1;
      const int low = i + 2 < in.size() ? HexDigitValue(static_cast<unsigned char>(in[i + 2])) : -1;
      if (high < 0 || low < 0) return {};
      data += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  return data;
}

}  // namespace velmora
