#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Comparison modes of the text helpers.
enum CompareMode : int { BinaryCompare = 0, TextCompareMode = 1 };

// The text with upper-case letters of ASCII and Latin-1 (as UTF-8) in lower case.
std::string FoldCase(std::string_view text);
// The text with the ASCII letters in upper case.
std::string UpperAscii(std::string_view text);

// Negative, zero or positive like strcmp: by character code in mode 0, without regard to case
// in mode 1 (any other mode compares by character code).
int CompareText(std::string_view left, std::string_view right, int compareMode);

}  // namespace velmora
