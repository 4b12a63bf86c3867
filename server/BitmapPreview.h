#pragma once

#include <cstdint>
#include <string>

namespace velmora::server {

// A posted bitmap (a screenshot) as a PNG for the hotline's page, made once when the bitmap is
// stored, so that no browser ever decodes what a client sent. Bitmaps larger than the bounds
// below are not converted: a small compressed bitmap can stand for a huge picture.
class BitmapPreview {
 public:
  // Broken: not a bitmap, or one that ends before its picture does.
  enum class Outcome { Made, Broken, TooLarge };
  static constexpr int kMaxSide = 10000;
  static constexpr int64_t kMaxPixels = 10'000'000;

  // True for a file name ending in ".bmp" (any case).
  static bool IsBitmapName(const std::string& name);

  // Reads the bitmap file and writes the PNG under `png` (first under a temporary name in
  // `temporaryFolder`, see PublishedFile); Made only when the PNG is whole. Throws
  // std::runtime_error when the disk refuses the PNG.
  static Outcome Make(const std::string& bitmap, const std::string& png,
                      const std::string& temporaryFolder);

  // The page's name for an outcome, as the index keeps it: "png", "broken", "too large".
  static std::string Name(Outcome outcome);
};

}  // namespace velmora::server
