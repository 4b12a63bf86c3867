#include "FileDecoder.h"

#include <zlib.h>

#include <cstring>

#include "codec/vlmCompZlib.h"

namespace velmora::server {
namespace {

constexpr size_t kTagSize = 4;
constexpr size_t kOutPiece = 64u << 10;

}  // namespace

FileDecoder::FileDecoder(bool base64, bool zlib, uint64_t maxBytes, Sink sink, uint64_t packedBytes)
    : base64_(base64),
      zlib_(zlib),
      maxBytes_(maxBytes),
      sink_(std::move(sink)),
      packedBytes_(packedBytes) {
  if (base64_) text_ = std::make_unique<vlmCodeBase64::Decoder>(codec_);
}

FileDecoder::~FileDecoder() {
  if (stream_) inflateEnd(stream_.get());
}

bool FileDecoder::Add(std::string_view text) {
  if (refused_) return false;
  in_ += text.size();
  if (!base64_) return Packed(text);
  decoded_.clear();
  text_->Add(text, decoded_);
  return Packed(decoded_);
}

FileDecoder::Outcome FileDecoder::Finish() {
  if (!refused_ && base64_) {
    decoded_.clear();
    text_->Finish(decoded_);
    Packed(decoded_);
  }
  if (refused_) return *refused_;
  if (zlib_ && (!ended_ || out_ != tagged_.value_or(0))) return Outcome::Damaged;
  // Text that gave no bytes at all was no encoded file.
  if (in_ > 0 && out_ == 0) return Outcome::Damaged;
  return Outcome::Decoded;
}

// Bytes after Base64: the file itself, or its compressed form.
bool FileDecoder::Packed(std::string_view data) {
  if (!zlib_) return Out(data);
  if (!tagged_) {
    const size_t missing = std::min(kTagSize - tag_.size(), data.size());
    tag_.append(data.substr(0, missing));
    data.remove_prefix(missing);
    if (tag_.size() < kTagSize) return true;
    uint32_t length = 0;
    for (size_t i = 0; i < kTagSize; ++i)
      length |= uint32_t{static_cast<unsigned char>(tag_[i])} << (8 * i);
    tagged_ = length;
    const Outcome judged = Judge(length, packedBytes_, maxBytes_);
    if (judged != Outcome::Decoded) {
      refused_ = judged;
      return false;
    }
  }
  return data.empty() || Inflate(data);
}

FileDecoder::Outcome FileDecoder::Judge(uint32_t tagged, uint64_t packedBytes, uint64_t maxBytes) {
  constexpr uint64_t kMaxRatio = 1032;
  const uint64_t stream = packedBytes > kTagSize ? packedBytes - kTagSize : 0;
  if (tagged > vlmCompZlib::kMaxUncompressedLength ||
      (stream < UINT64_MAX / kMaxRatio && tagged > kMaxRatio * stream + 64)) {
    return Outcome::Damaged;
  }
  return tagged > maxBytes ? Outcome::TooLarge : Outcome::Decoded;
}

bool FileDecoder::Inflate(std::string_view data) {
  if (ended_) return true;  // what follows the stream is no part of it
  if (!stream_) {
    stream_ = std::make_unique<z_stream_s>();
    std::memset(stream_.get(), 0, sizeof(z_stream_s));
    if (inflateInit(stream_.get()) != Z_OK) {
      stream_.reset();
      refused_ = Outcome::Damaged;
      return false;
    }
  }
  char out[kOutPiece];
  stream_->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream_->avail_in = static_cast<uInt>(data.size());
  // Until all input is taken and the output did not fill its buffer (then more may wait).
  bool full = false;
  while ((stream_->avail_in > 0 || full) && !ended_) {
    stream_->next_out = reinterpret_cast<Bytef*>(out);
    stream_->avail_out = sizeof out;
    const int result = inflate(stream_.get(), Z_NO_FLUSH);
    // The last call filled the buffer exactly and nothing more was ready: zlib says it could
    // make no progress, which waits for the next piece, not damage.
    if (result == Z_BUF_ERROR && stream_->avail_in == 0) break;
    if (result != Z_OK && result != Z_STREAM_END) {
      refused_ = Outcome::Damaged;
      return false;
    }
    ended_ = result == Z_STREAM_END;
    full = stream_->avail_out == 0;
    if (!Out(std::string_view(out, sizeof out - stream_->avail_out))) return false;
  }
  return true;
}

// The file's own bytes; a compressed file may not give more than its length in front says.
bool FileDecoder::Out(std::string_view data) {
  if (data.empty()) return true;
  const uint64_t limit = zlib_ ? tagged_.value_or(0) : maxBytes_;
  if (data.size() > limit - std::min(out_, limit)) {
    refused_ = zlib_ ? Outcome::Damaged : Outcome::TooLarge;
    return false;
  }
  out_ += data.size();
  sink_(data);
  return true;
}

}  // namespace velmora::server
