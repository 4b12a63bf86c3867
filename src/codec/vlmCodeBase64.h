#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "codec/IVLMCode.h"

namespace velmora {

// Base64 in the maker's layout: the first character carries the low six bits of the first
// byte (0x01 0x02 0x03 is "BIwA"), and a CR LF follows every 74 characters of output.
class vlmCodeBase64 : public IVLMCode {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  static constexpr std::string_view kStandardAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

  vlmCodeBase64();

  std::string EnCodeB2S(const Bytes& Data) override;
  // Characters of code 30 and less are dropped, any other character outside the alphabet
  // counts as its first character; "=" in the last group shortens it.
  Bytes DeCodeS2B(const std::string& Text) override;

  // Installs another alphabet of 64 single-byte characters.
  void InitRadixTable(const std::string& Alphabet);
  void Base64DeCodeFASTBA(const std::string& Text, Bytes& Data);

 private:
  const bool useAvx2_;
  std::array<char, 64> encode_{};
  std::array<uint8_t, 256> decode_{};
  // Two output characters for each 12-bit value, the first in the low byte.
  std::array<uint16_t, 4096> pairs_{};
};

}  // namespace velmora
