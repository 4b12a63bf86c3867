#pragma once

#include <cstdint>
#include <functional>

#include "codec/IVLMCode.h"

namespace velmora {

// HTML form-data escapes: a blank becomes "+", letters and digits stay, every other byte
// becomes "%" and two upper-case hexadecimal digits.
class vlmCodeURL : public IVLMCode {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  std::string EnCodeB2S(const Bytes& Data) override;
  // "+" is a blank and "%XY" a byte; a "%" without two hexadecimal digits makes the whole
  // result empty.
  Bytes DeCodeS2B(const std::string& Text) override;

  // The growth step of the encoder's buffer; values of 2 or less are ignored.
  int32_t EncodingBufferIncreaseInterval() const { return increaseInterval_; }
  void SetEncodingBufferIncreaseInterval(int32_t value) {
    if (value > 2) increaseInterval_ = value;
  }

 private:
  int32_t increaseInterval_ = 1024;
};

}  // namespace velmora
