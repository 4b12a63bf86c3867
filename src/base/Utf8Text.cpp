#include "base/Utf8Text.h"

namespace velmora {

size_t Utf8Text::CharacterAt(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead < 0x80           ? 1
                        : (lead >> 5) == 0x6  ? 2
                        : (lead >> 4) == 0xE  ? 3
                        : (lead >> 3) == 0x1E ? 4
                                              : 1;
  if (at + length > text.size()) return 1;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

size_t Utf8Text::Length(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); at += CharacterAt(text, at)) ++count;
  return count;
}

std::string Utf8Text::Left(std::string_view text, size_t count) {
  size_t at = 0;
  for (; at < text.size() && count > 0; --count) at += CharacterAt(text, at);
  return std::string(text.substr(0, at));
}

std::string Utf8Text::LeftBytes(std::string_view text, size_t bytes) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t next = at + CharacterAt(text, at);
    if (next > bytes) break;
    at = next;
  }
  return std::string(text.substr(0, at));
}

std::string Utf8Text::Fit(std::string_view text, size_t width, char fill) {
  std::string fitted = Left(text, width);
  const size_t length = Length(fitted);
  if (length < width) fitted.append(width - length, fill);
  return fitted;
}

}  // namespace velmora
