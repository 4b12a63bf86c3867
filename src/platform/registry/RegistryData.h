#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.h"

namespace velmora {

// Registry data as the registry stores it: strings as UTF-16LE with a terminating null,
// multi-strings as such strings followed by one more null, numbers little-endian.
class RegistryData {
 public:
  static Bytes String(std::string_view text);
  static Bytes MultiString(const std::vector<std::string>& items);
  static Bytes Number(uint64_t value, size_t bytes);
  static Bytes Dword(uint32_t value) { return Number(value, 4); }

  // The text of string data without the nulls at its end (an odd last byte is ignored).
  static std::string Text(std::string_view data);
  // The items of multi-string data; the final empty item that ends the list is not one.
  static std::vector<std::string> Items(const Bytes& data);
  // The little-endian number in the first `bytes` bytes (missing bytes count as zero).
  static uint64_t NumberOf(const Bytes& data, size_t bytes);
};

}  // namespace velmora
