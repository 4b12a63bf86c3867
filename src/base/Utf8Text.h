#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// Widths of UTF-8 text in characters (code points), as report columns count them: a byte that
// starts no valid character counts as one, so that damaged text still has a width.
class Utf8Text {
 public:
  static size_t Length(std::string_view text);
  // Where the run of ASCII bytes that starts at `at` ends (at most the text's size).
  static size_t AsciiEnd(std::string_view text, size_t at);
  // The first `count` characters, never half of one.
  static std::string Left(std::string_view text, size_t count);
  // The longest start of the text of at most `bytes` bytes that ends between two characters.
  static std::string LeftBytes(std::string_view text, size_t bytes);
  // Exactly `width` characters: cut, or padded with `fill`.
  static std::string Fit(std::string_view text, size_t width, char fill);

 private:
  // The byte length of the character at `at`.
  static size_t CharacterAt(std::string_view text, size_t at);
};

}  // namespace velmora
