#pragma once

#include <array>
#include <functional>

#include "codec/IVLMCode.h"

namespace velmora {

// Two upper-case hexadecimal digits per byte, no separators.
class vlmCodeHex : public IVLMCode {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  vlmCodeHex();

  std::string EnCodeB2S(const Bytes& Data) override;
  // Pairs of digits, either case; an odd last character is ignored, and each pair is read
  // up to its first character that is no hexadecimal digit ("1Z" is 1, "Z1" is 0).
  Bytes DeCodeS2B(const std::string& Text) override;

 private:
  std::array<std::array<char, 2>, 256> table_;
};

}  // namespace velmora
