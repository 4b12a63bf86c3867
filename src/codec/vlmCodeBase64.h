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

  // Encodes whole blocks of 111 bytes as their two lines.
  using BlockKernel = void (*)(const std::array<char, 64>& alphabet, const unsigned char* in,
                               size_t blocks, char* out);

  // Installs another alphabet of 64 single-byte characters.
  void InitRadixTable(const std::string& Alphabet);
  void Base64DeCodeFASTBA(const std::string& Text, Bytes& Data);

  // DeCodeS2B for text that comes in pieces (Windows-1252 bytes): the bytes of each piece
  // come out as soon as they are known, those of the last whole group when the text ends.
  // The result is the same for any cut of the text. Uses the codec's alphabet as it is now.
  class Decoder {
   public:
    explicit Decoder(const vlmCodeBase64& codec) : fields_(codec.fields_) {}
    // Appends the bytes known so far to `out`.
    void Add(std::string_view text, Bytes& out);
    void Finish(Bytes& out);

    // Set in a character's field for control characters and "=", which break a group's run.
    static constexpr uint32_t kSpecial = 1u << 31;

   private:
    static constexpr uint32_t kValueBits = 0xFFFFFF;
    uint32_t Bits(const unsigned char* group) const;
    const std::array<std::array<uint32_t, 256>, 4>& fields_;
    unsigned char group_[4] = {};
    size_t kept_ = 0;
    // A group with "=" waits: it is shortened only when it is the last.
    uint32_t held_ = 0;
    bool holding_ = false;
    size_t heldPadding_ = 0;
  };

 private:
  const BlockKernel vectorKernel_;
  std::array<char, 64> encode_{};
  std::array<uint8_t, 256> decode_{};
  // Each character's six bits at the place of the group's first to fourth character.
  std::array<std::array<uint32_t, 256>, 4> fields_{};
  // Two output characters for each 12-bit value, the first in the low byte.
  std::array<uint16_t, 4096> pairs_{};
};

}  // namespace velmora
