/*
 * Makes random version-4 identifiers and formats them as text. FillRandom fills the 16 bytes from
 * std::random_device four at a time, NewGUID stamps the version and variant bits and stores the
 * result, and ToString builds the five hex groups, reversing the first three so their
 * little-endian numbers read most significant digit first. A failing random source becomes a
 * VbError; Guard.Do then answers false, so NewGUID keeps the old bytes and returns an empty
 * string.
 */
#include "platform/host/vlmGUID.h"

#include <cstdio>
#include <random>

#include "base/Guard.h"
#include "base/VbError.h"

namespace velmora {
namespace {

// The braced form, which the default constructor asks for.
constexpr int32_t kCanonical = 3;

// The system's random source (the kernel's, through the standard library).
void FillRandom(vlmGUID::ByteArray& bytes) {
  try {
    std::random_device source;
    // Each 32-bit draw fills four bytes, lowest byte first; the inner bound stops at the last byte
    // if the size is not a multiple of four.
    for (size_t i = 0; i < bytes.size(); i += 4) {
      const uint32_t value = source();
      for (size_t j = 0; j < 4 && i + j < bytes.size(); ++j) {
        bytes[i + j] = static_cast<uint8_t>(value >> (8 * j));
      }
    }
  } catch (const std::exception& failure) {
    throw VbError(vbErr::InternalError,
                  std::string("No random numbers from the system: ") + failure.what(), "vlmGUID");
  }
}

std::string HexOf(const uint8_t* bytes, size_t count, bool reversed) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (size_t i = 0; i < count; ++i) {
    // Reversed reads from the last byte to the first, so bytes 78 56 34 12 give "12345678".
    const uint8_t byte = bytes[reversed ? count - 1 - i : i];
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

}  // namespace

vlmGUID::vlmGUID() {
  NewGUID(kCanonical);
}

std::string vlmGUID::NewGUID(int32_t FormatSpecifier) {
  Guard guard{"vlmGUID", "NewGUID", this};
  ByteArray fresh{};
  if (!guard.Do([&] { FillRandom(fresh); })) return {};
  // Version 4 (random) and the standard variant, as the platform marks new identifiers.
  fresh[7] = static_cast<uint8_t>((fresh[7] & 0x0F) | 0x40);
  // Variant bits in byte 8: the low six bits are kept and the top two set to 10, so the byte lies
  // in 0x80..0xBF.
  fresh[8] = static_cast<uint8_t>((fresh[8] & 0x3F) | 0x80);
  // The stored bytes change only after the random fill succeeded.
  bytes_ = fresh;
  return ToString(FormatSpecifier);
}

// Returns a separate object with its own fresh identifier; this object keeps its bytes.
std::unique_ptr<vlmGUID> vlmGUID::NewGUIDObj() const {
  return std::make_unique<vlmGUID>();
}

std::string vlmGUID::ToString(int32_t FormatSpecifier) const {
  const std::string groups[] = {HexOf(&bytes_[0], 4, true), HexOf(&bytes_[4], 2, true),
                                HexOf(&bytes_[6], 2, true), HexOf(&bytes_[8], 2, false),
                                HexOf(&bytes_[10], 6, false)};
  switch (FormatSpecifier) {
    case 1:
      return groups[0] + groups[1] + groups[2] + groups[3] + groups[4];
    case 2:
      return groups[0] + "-" + groups[1] + "-" + groups[2] + "-" + groups[3] + "-" + groups[4];
    case 4:
      // Both wrapped forms reuse the dashed form 2, giving {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
      // or the same in parentheses.
      return "(" + ToString(2) + ")";
    default:
      return "{" + ToString(2) + "}";
  }
}

std::string vlmGUID::ToHex() const {
  return HexOf(bytes_.data(), bytes_.size(), false);
}

}  // namespace velmora
