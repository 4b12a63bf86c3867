/*
 * Compresses with zlib's compress and uncompress and can prefix the output with the uncompressed
 * length as a 4-byte little-endian tag. With the tag, decompression checks that length against
 * limits before allocating and against the real output afterwards. Without it, the caller's
 * UncompressedLength sizes the buffer. Errors are thrown inside Guard::Do, and a failed
 * decompression clears the data. The text entry points convert by IVLMCode's rules. CompressBA
 * does not pass Level on.
 */
#include "codec/vlmCompZlib.h"

#include <zlib.h>

#include <cmath>
#include <limits>

#include "base/Guard.h"
#include "base/VbError.h"
#include "codec/IVLMCode.h"

namespace velmora {
namespace {

constexpr const char* kComponent = "vlmCompZlib";
constexpr size_t kTagSize = 4;
// Deflate cannot expand data more than about 1032 to 1; a tag claiming more lies.
constexpr uint64_t kMaxRatio = 1032;
constexpr int32_t kZlibError = static_cast<int32_t>(0x80040100);

// Twice the input plus 12 bytes; 100 bytes give 213, and 0 gives 12.
uLongf Capacity(uint64_t length) {
  return static_cast<uLongf>(std::nearbyint(2.01 * static_cast<double>(length) + 12));
}

VbError ZlibFailure(const std::string& what, int code) {
  return VbError(kZlibError, what + " (zlib " + std::to_string(code) + ")", kComponent);
}

// Reads the first four bytes low byte first; callers check that four are there.
uint32_t ReadTag(const Bytes& data) {
  uint32_t length = 0;
  for (size_t i = 0; i < kTagSize; ++i) {
    length |= static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
  }
  return length;
}

Bytes Tag(uint32_t length) {
  Bytes tag(kTagSize, '\0');
  for (size_t i = 0; i < kTagSize; ++i) tag[i] = static_cast<char>(length >> (8 * i));
  return tag;
}

// uncompress writes the real output length back into capacity, which then trims the buffer; output
// too large for the buffer is an error.
Bytes Inflate(const Bytes& data, size_t offset, uLongf capacity) {
  Bytes out(capacity, '\0');
  const int result =
      uncompress(reinterpret_cast<Bytef*>(out.data()), &capacity,
                 reinterpret_cast<const Bytef*>(data.data() + offset), data.size() - offset);
  if (result != Z_OK) throw ZlibFailure("The compressed data is damaged", result);
  out.resize(capacity);
  return out;
}

}  // namespace

std::optional<uint32_t> vlmCompZlib::TaggedLength(const Bytes& Data) {
  if (Data.size() < kTagSize) return {};
  const uint32_t length = ReadTag(Data);
  // For example, 10 bytes after the tag allow at most 1032*10+64 = 10384.
  if (length > kMaxRatio * (Data.size() - kTagSize) + 64) return {};
  return length;
}

void vlmCompZlib::CompressBytes(Bytes& Data) {
  Guard guard{kComponent, "CompressBytes", this};
  guard.Do([&] {
    if (Data.size() > std::numeric_limits<uint32_t>::max()) {
      throw VbError(vbErr::InvalidCall, "Too much data to compress", kComponent);
    }
    uLongf size = Capacity(Data.size());
    Bytes out(size, '\0');
    const int result = compress(reinterpret_cast<Bytef*>(out.data()), &size,
                                reinterpret_cast<const Bytef*>(Data.data()), Data.size());
    if (result != Z_OK) throw ZlibFailure("Compression failed", result);
    out.resize(size);
    // The tag holds the original length, which the size check above keeps within 32 bits.
    Data = addLengthTag_ ? Tag(static_cast<uint32_t>(Data.size())) + out : std::move(out);
  });
}

void vlmCompZlib::DeCompressBytes(Bytes& Data, int32_t& UncompressedLength) {
  Guard guard{kComponent, "DeCompressBytes", this};
  const bool done = guard.Do([&] {
    if (!addLengthTag_) {
      // A negative length turns into a large unsigned value and fails the range check.
      const auto wanted = static_cast<uint32_t>(UncompressedLength);
      if (wanted > kMaxUncompressedLength) {
        throw VbError(vbErr::InvalidCall, "Uncompressed length out of range", kComponent);
      }
      Data = Inflate(Data, 0, Capacity(wanted));
      return;
    }
    if (Data.size() < kTagSize) throw ZlibFailure("The length tag is missing", Z_DATA_ERROR);
    const uint32_t length = ReadTag(Data);
    if (length > kMaxUncompressedLength || length > kMaxRatio * (Data.size() - kTagSize) + 64) {
      throw ZlibFailure("The length tag asks for " + std::to_string(length) + " bytes",
                        Z_DATA_ERROR);
    }
    // One byte more than the tag says shows a stream that is longer than its tag.
    Bytes out = Inflate(Data, kTagSize, length + 1);
    // A stream longer than its tag either fills the extra byte and gives length+1 bytes or fails
    // with a buffer error, so either way it is refused.
    if (out.size() != length) {
      throw ZlibFailure("The length tag does not match the data", Z_DATA_ERROR);
    }
    UncompressedLength = static_cast<int32_t>(length);
    Data = std::move(out);
  });
  // A failed decompression leaves neither partial output nor the compressed input behind.
  if (!done) Data.clear();
}

void vlmCompZlib::CompressBA(Bytes& Data, int32_t /*Level*/) {
  CompressBytes(Data);
}

void vlmCompZlib::DeCompressBA(Bytes& Data) {
  int32_t length = 0;
  DeCompressBytes(Data, length);
}

std::string vlmCompZlib::Compress(const std::string& Text, int32_t Level, bool UnicodeConversion) {
  // An empty text stays empty rather than becoming the compressed stream of nothing.
  if (Text.empty()) return {};
  Bytes data = IVLMCode::TextToBytes(Text, UnicodeConversion);
  CompressBA(data, Level);
  return IVLMCode::BytesToText(data, UnicodeConversion);
}

std::string vlmCompZlib::DeCompress(const std::string& Text, bool UnicodeConversion) {
  int32_t length = 0;
  return DeCompress(Text, UnicodeConversion, length);
}

std::string vlmCompZlib::DeCompress(const std::string& Text, bool UnicodeConversion,
                                    int32_t& UncompressedLength) {
  if (Text.empty()) return {};
  Bytes data = IVLMCode::TextToBytes(Text, UnicodeConversion);
  DeCompressBytes(data, UncompressedLength);
  return IVLMCode::BytesToText(data, UnicodeConversion);
}

bool vlmCompZlib::Supported(int32_t Mode) const {
  // Any other mode, including 0 or a combination such as 3, is unsupported.
  return Mode == 1 || Mode == 2 || Mode == 4 || Mode == 8;
}

}  // namespace velmora
