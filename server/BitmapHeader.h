#pragma once

#include <cstdint>
#include <istream>
#include <string>

namespace velmora::server {

// What a posted bitmap says of itself, read from its own header and data before any decoder
// sees it: whether it is a bitmap the preview may decode, how large its picture is, and
// whether its data cover the whole picture (a cut-off file, or a run-length stream that ends
// before its last row, is not whole).
class BitmapHeader {
 public:
  enum class Verdict { Whole, Broken, TooLarge };
  static constexpr int64_t kMaxSide = 10000;
  static constexpr int64_t kMaxPixels = 10'000'000;

  // True for a file name ending in ".bmp" (any case).
  static bool IsBitmapName(const std::string& name);

  // Reads the file from the stream's start; `fileBytes` is its size.
  static BitmapHeader Read(std::istream& file, uint64_t fileBytes);
  // The same from a file on the disk.
  static BitmapHeader ReadFile(const std::string& path);
  // Only the first bytes, as the store sees them arrive: the picture's size, if they say it.
  static BitmapHeader Peek(const std::string& head);

  Verdict verdict = Verdict::Broken;
  int64_t width = 0;
  int64_t height = 0;  // rows, whichever way they run
  // What the decoded picture takes: 4 bytes a pixel.
  uint64_t DecodedBytes() const { return static_cast<uint64_t>(width * height) * 4; }

 private:
  struct Info;
  static bool ReadInfo(const std::string& head, Info& info);
  static bool RunsCoverEveryRow(std::istream& file, const Info& info);
};

}  // namespace velmora::server
