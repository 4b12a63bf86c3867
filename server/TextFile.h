#pragma once

#include <string>
#include <string_view>

namespace velmora::server {

// Posted files that the hotline reads as text on the page (the others only download).
class TextFile {
 public:
  // ".txt", ".log", ".ini", ".csv", ".reg", ".inf" (any case).
  static bool IsTextName(const std::string& name);
  // The text in UTF-8: UTF-16 (either byte order) with its byte-order mark, UTF-8 where the bytes
  // are valid UTF-8, otherwise Windows-1252, as the tool's systems write. A character cut off at
  // the end is left out.
  static std::string Readable(std::string_view bytes);
};

}  // namespace velmora::server
