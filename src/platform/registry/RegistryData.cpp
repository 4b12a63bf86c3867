/*
 * Converts UTF-8 text and numbers to the byte layouts that registry values are stored in, and back
 * again. The writers add the UTF-16 null pairs that end strings and multi-string lists. The
 * readers strip nulls at the end and split at the inner ones.
 */
#include "platform/registry/RegistryData.h"

#include "codec/CodePage.h"

namespace velmora {

Bytes RegistryData::String(std::string_view text) {
  // The two zero bytes are the UTF-16 null that ends the string, and Text strips them again.
  return CodePage::Utf8ToUtf16Le(text) + std::string(2, '\0');
}

Bytes RegistryData::MultiString(const std::vector<std::string>& items) {
  Bytes data;
  for (const auto& item : items) data += String(item);
  // One more null pair ends the list, so the items a and b become a, null, b, null, null in UTF-16
  // units.
  return data + std::string(2, '\0');
}

Bytes RegistryData::Number(uint64_t value, size_t bytes) {
  Bytes data(bytes, '\0');
  // Byte i takes bits 8i to 8i+7, least significant first, so 0x1234 in 4 bytes gives 34 12 00 00.
  // Bytes past the eighth stay zero because no shift of 64 or more is made.
  for (size_t i = 0; i < bytes && i < 8; ++i) data[i] = static_cast<char>(value >> (8 * i));
  return data;
}

std::string RegistryData::Text(std::string_view data) {
  // The mask clears the lowest bit of the size, so 5 bytes are decoded as 4 and a half unit never
  // reaches the decoder.
  std::string text = CodePage::Utf16LeToUtf8(data.substr(0, data.size() & ~size_t{1}));
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

std::vector<std::string> RegistryData::Items(const Bytes& data) {
  const std::string text = Text(data);
  std::vector<std::string> items;
  // Empty data, or data that is only nulls, gives no items rather than one empty item.
  if (text.empty()) return items;
  size_t start = 0;
  while (true) {
    const size_t stop = text.find('\0', start);
    items.push_back(text.substr(start, stop - start));
    // The last piece has no null after it, and npos minus start still takes the rest of the text.
    if (stop == std::string::npos) return items;
    start = stop + 1;
  }
}

uint64_t RegistryData::NumberOf(const Bytes& data, size_t bytes) {
  uint64_t value = 0;
  // Reading stops at the requested width, the end of the data or eight bytes, whichever comes
  // first. The unsigned char cast keeps bytes of 0x80 and above from sign-extending.
  for (size_t i = 0; i < bytes && i < data.size() && i < 8; ++i) {
    value |= static_cast<uint64_t>(static_cast<unsigned char>(data[i])) << (8 * i);
  }
  return value;
}

}  // namespace velmora
