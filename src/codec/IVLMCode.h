#pragma once

#include <string>

#include "base/Bytes.h"

namespace velmora {

// A text codec: turns bytes into printable text and back.
//
// Texts are UTF-8. With `UnicodeConversion` true a text becomes bytes through the ANSI code
// page (Windows-1252), one byte per character; false takes its UTF-16 code units, low byte
// first. Every byte reads as some Windows-1252 character and back, so a "text of bytes" (a
// digest, compressed data) passes through the true mode unchanged.
class IVLMCode {
 public:
  virtual ~IVLMCode() = default;

  std::string EnCode(const std::string& Text, bool UnicodeConversion);
  std::string DeCode(const std::string& Text, bool UnicodeConversion);
  virtual std::string EnCodeB2S(const Bytes& Data) = 0;
  virtual Bytes DeCodeS2B(const std::string& Text) = 0;

  // The bytes a text stands for in the given mode, and back.
  static Bytes TextToBytes(const std::string& Text, bool UnicodeConversion);
  static std::string BytesToText(const Bytes& Data, bool UnicodeConversion);
};

}  // namespace velmora
