#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/Bytes.h"

namespace velmora {

// One globally unique identifier (a random version-4 identifier from the OS random source),
// held in the platform's GUID layout: a 32-bit and two 16-bit numbers stored little-endian,
// then eight single bytes.
class vlmGUID {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  using ByteArray = std::array<uint8_t, 16>;

  vlmGUID();
  explicit vlmGUID(const ByteArray& bytes) : bytes_(bytes) {}

  // Makes a new identifier for this object and returns it as text.
  std::string NewGUID(int32_t FormatSpecifier);
  std::unique_ptr<vlmGUID> NewGUIDObj() const;

  // 1: 32 digits; 2: 36 with "-"; 4: in "(" and ")"; 3 and any other: in braces.
  std::string ToString(int32_t FormatSpecifier) const;
  // The 16 bytes in memory order, two upper-case digits each.
  std::string ToHex() const;
  const ByteArray& ToByteArray() const { return bytes_; }

 private:
  ByteArray bytes_{};
};

}  // namespace velmora
