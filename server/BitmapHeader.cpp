#include "BitmapHeader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <limits>

namespace velmora::server {
namespace {

constexpr size_t kFileHeader = 14;
// The longest information header (version 5); the OS/2 one has 12 bytes.
constexpr size_t kLongestHead = kFileHeader + 124;

enum Compression : uint32_t { kPlain = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlpha = 6 };

uint32_t Little(const std::string& bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; ++i) {
    value |= uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  }
  return value;
}

bool KnownHeaderSize(uint32_t size) {
  return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool KnownDepth(uint32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

struct BitmapHeader::Info {
  uint32_t headerSize = 0;
  int64_t width = 0;
  int64_t height = 0;
  bool topDown = false;
  uint32_t bits = 0;
  uint32_t compression = kPlain;
  uint32_t offset = 0;
};

// The headers as such: a known layout, a picture of sane dimensions, depth and coding. What
// the data must cover is judged by the caller.
bool BitmapHeader::ReadInfo(const std::string& head, Info& info) {
  if (head.size() < kFileHeader + 12 || head[0] != 'B' || head[1] != 'M') return false;
  info.offset = Little(head, 10, 4);
  info.headerSize = Little(head, kFileHeader, 4);
  if (!KnownHeaderSize(info.headerSize) || head.size() < kFileHeader + info.headerSize) {
    return false;
  }
  int32_t height = 0;
  uint32_t planes = 0;
  if (info.headerSize == 12) {
    info.width = Little(head, 18, 2);
    height = static_cast<int16_t>(Little(head, 20, 2));
    planes = Little(head, 22, 2);
    info.bits = Little(head, 24, 2);
    if (info.bits == 16 || info.bits == 32) return false;
  } else {
    info.width = static_cast<int32_t>(Little(head, 18, 4));
    height = static_cast<int32_t>(Little(head, 22, 4));
    planes = Little(head, 26, 2);
    info.bits = Little(head, 28, 2);
    info.compression = Little(head, 30, 4);
  }
  if (height == std::numeric_limits<int32_t>::min() || height == 0 || info.width <= 0) {
    return false;
  }
  info.topDown = height < 0;
  info.height = std::llabs(height);
  if (planes != 1 || !KnownDepth(info.bits)) return false;
  switch (info.compression) {
    case kPlain:
      break;
    case kRle8:
    case kRle4:
      // Runs are coded bottom-up only, each coding its own depth.
      if (info.topDown || info.bits != (info.compression == kRle8 ? 8u : 4u)) return false;
      break;
    case kBitFields:
    case kAlpha:
      if (info.bits != 16 && info.bits != 32) return false;
      break;
    default:
      return false;  // JPEG, PNG and the rest are no pictures of a screen
  }
  return info.offset >= kFileHeader + info.headerSize;
}

bool BitmapHeader::IsBitmapName(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  std::transform(end.begin(), end.end(), end.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return end == ".bmp";
}

BitmapHeader BitmapHeader::Peek(const std::string& head) {
  BitmapHeader header;
  Info info;
  if (!ReadInfo(head, info)) return header;
  header.width = info.width;
  header.height = info.height;
  header.verdict = Verdict::Whole;
  return header;
}

BitmapHeader BitmapHeader::Read(std::istream& file, uint64_t fileBytes) {
  std::string head(kLongestHead, '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(file.gcount()));
  file.clear();
  BitmapHeader header;
  Info info;
  if (!ReadInfo(head, info) || info.offset > fileBytes) return header;
  header.width = info.width;
  header.height = info.height;
  if (info.width > kMaxSide || info.height > kMaxSide || info.width * info.height > kMaxPixels) {
    header.verdict = Verdict::TooLarge;
    return header;
  }
  if (info.compression == kRle8 || info.compression == kRle4) {
    file.seekg(info.offset);
    header.verdict = RunsCoverEveryRow(file, info) ? Verdict::Whole : Verdict::Broken;
    return header;
  }
  const uint64_t stride = (static_cast<uint64_t>(info.width) * info.bits + 31) / 32 * 4;
  const bool whole = fileBytes >= info.offset && fileBytes - info.offset >= stride * info.height;
  header.verdict = whole ? Verdict::Whole : Verdict::Broken;
  return header;
}

BitmapHeader BitmapHeader::ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return {};
  const auto size = static_cast<uint64_t>(file.tellg());
  file.seekg(0);
  return Read(file, size);
}

// Walks the runs: the stream must reach its last row before it ends; rows a jump passes over
// are meant to stay empty. Data that end first, or rows past the last, are a cut-off or broken
// stream.
bool BitmapHeader::RunsCoverEveryRow(std::istream& file, const Info& info) {
  const bool four = info.compression == kRle4;
  int64_t row = 0;
  const auto next = [&file]() -> int {
    const int c = file.get();
    return c == std::char_traits<char>::eof() ? -1 : c;
  };
  while (true) {
    const int count = next();
    const int code = next();
    // Data that end without the end marker are whole only past the last row.
    if (count < 0 || code < 0) return row >= info.height;
    if (count > 0) continue;  // a run of one colour
    if (code == 0) {          // end of the row
      if (++row > info.height) return false;
    } else if (code == 1) {  // end of the picture
      return row >= info.height - 1;
    } else if (code == 2) {  // a jump: right, then up
      next();
      const int up = next();
      if (up < 0 || (row += up) >= info.height) return false;
    } else {  // `code` pixels as they are, padded to whole words
      const int bytes = four ? (code + 1) / 2 : code;
      file.ignore(bytes + (bytes & 1));
      if (!file) return false;
    }
  }
}

}  // namespace velmora::server
