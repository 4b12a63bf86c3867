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

  // DeCodeS2B for text that comes in pieces (Windows-1252 bytes): the bytes of each piece
  // come out as soon as they are known, those of the last whole group when the text ends.
  // The result is the same for any cut of the text. Uses the codec's alphabet as it is now.
  class Decoder {
   public:
    explicit Decoder(const vlmCodeBase64& codec) : decode_(codec.decode_) {}
    // Appends the bytes known so far to `out`.
    void Add(std::string_view text, Bytes& out);
    void Finish(Bytes& out);

   private:
    void Emit(const unsigned char* group, char* out) const;
    const std::array<uint8_t, 256>& decode_;
    unsigned char group_[4] = {};
    size_t kept_ = 0;
    // The last whole group waits: "=" in it shortens it only when it is the last.
    char held_[3] = {};
    bool holding_ = false;
    size_t heldPadding_ = 0;
  };

 private:
  const bool useAvx2_;
  std::array<char, 64> encode_{};
  std::array<uint8_t, 256> decode_{};
  // Two output characters for each 12-bit value, the first in the low byte.
  std::array<uint16_t, 4096> pairs_{};
};

}  // namespace velmora
