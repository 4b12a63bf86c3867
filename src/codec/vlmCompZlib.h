#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "codec/IVLMCompress.h"

namespace velmora {

// zlib streams (RFC 1950) at zlib's default level, by default behind a 4-byte little-endian
// tag with the uncompressed length.
class vlmCompZlib : public IVLMCompress {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  // The largest uncompressed size accepted: a tag asking for more is taken for damage.
  static constexpr uint32_t kMaxUncompressedLength = 256u << 20;

  std::string Compress(const std::string& Text, int32_t Level, bool UnicodeConversion) override;
  std::string DeCompress(const std::string& Text, bool UnicodeConversion) override;
  std::string DeCompress(const std::string& Text, bool UnicodeConversion,
                         int32_t& UncompressedLength);
  void CompressBA(Bytes& Data, int32_t Level) override;
  void DeCompressBA(Bytes& Data) override;
  bool Supported(int32_t Mode) const override;
  int32_t LevelMinimum() const override { return 0; }
  int32_t LevelMaximum() const override { return 0; }
  int32_t LevelStandard() const override { return 0; }

  void CompressBytes(Bytes& Data);
  // Damaged data (a broken stream, a tag that does not match, an absurd length) is logged
  // and leaves the array empty.
  void DeCompressBytes(Bytes& Data, int32_t& UncompressedLength);

  // The uncompressed length the tag in front of tagged data announces; nothing without a tag
  // or when the data could never inflate to that length (damage).
  static std::optional<uint32_t> TaggedLength(const Bytes& Data);

  bool AddLengthTag() const { return addLengthTag_; }
  void SetAddLengthTag(bool value) { addLengthTag_ = value; }

 private:
  bool addLengthTag_ = true;
};

}  // namespace velmora
