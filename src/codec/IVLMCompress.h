#pragma once

#include <cstdint>
#include <string>

#include "base/Bytes.h"

namespace velmora {

// Compression of texts and byte arrays. Texts follow the conversion rules of IVLMCode.
class IVLMCompress {
 public:
  virtual ~IVLMCompress() = default;

  virtual std::string Compress(const std::string& Text, int32_t Level, bool UnicodeConversion) = 0;
  virtual std::string DeCompress(const std::string& Text, bool UnicodeConversion) = 0;
  virtual void CompressBA(Bytes& Data, int32_t Level) = 0;
  virtual void DeCompressBA(Bytes& Data) = 0;
  virtual bool Supported(int32_t Mode) const = 0;
  virtual int32_t LevelMinimum() const = 0;
  virtual int32_t LevelMaximum() const = 0;
  virtual int32_t LevelStandard() const = 0;
};

}  // namespace velmora
