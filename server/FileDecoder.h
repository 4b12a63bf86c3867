#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "base/Bytes.h"
#include "codec/vlmCodeBase64.h"

struct z_stream_s;

namespace velmora::server {

// The file a file post carries, decoded as its text comes: Base64 when tagged "{B64}", then
// inflated when tagged "{ZLIB}" (a length of four bytes in front, then a zlib stream), each
// piece handed on at once. Nothing is held whole. A file that grows past `maxBytes`, or whose
// length in front says so, is refused before more is inflated.
class FileDecoder {
 public:
  enum class Outcome { Decoded, Damaged, TooLarge };
  using Sink = std::function<void(std::string_view piece)>;

  // `packedBytes`: the most bytes the compressed file can have (its text's size tells).
  FileDecoder(bool base64, bool zlib, uint64_t maxBytes, Sink sink,
              uint64_t packedBytes = UINT64_MAX);
  ~FileDecoder();
  FileDecoder(const FileDecoder&) = delete;
  FileDecoder& operator=(const FileDecoder&) = delete;

  // False once the file is refused; the rest is ignored.
  bool Add(std::string_view text);
  Outcome Finish();
  // What a compressed file's length in front means: a length that no stream of
  // `packedBytes` can give (zlib shrinks 1032:1 at most) is damage, not a large file.
  static Outcome Judge(uint32_t tagged, uint64_t packedBytes, uint64_t maxBytes);

 private:
  bool Packed(std::string_view data);
  bool Inflate(std::string_view data);
  bool Out(std::string_view data);

  bool base64_;
  bool zlib_;
  uint64_t maxBytes_;
  Sink sink_;
  uint64_t packedBytes_;
  vlmCodeBase64 codec_;
  std::unique_ptr<vlmCodeBase64::Decoder> text_;
  Bytes decoded_;
  Bytes tag_;
  std::optional<uint32_t> tagged_;
  std::unique_ptr<z_stream_s> stream_;
  bool ended_ = false;  // the zlib stream is complete; what follows is ignored
  uint64_t in_ = 0;     // bytes that came in
  uint64_t out_ = 0;    // bytes handed on
  std::optional<Outcome> refused_;
};

}  // namespace velmora::server
