#include "base/TextCompare.h"

namespace velmora {
namespace {

constexpr unsigned char kLatin1Lead = 0xC3;
constexpr unsigned char kLatin1UpperFirst = 0x80;    // U+00C0 as the second UTF-8 byte
constexpr unsigned char kLatin1UpperLast = 0x9E;     // U+00DE
constexpr unsigned char kMultiplicationSign = 0x97;  // U+00D7 has no lower case
constexpr unsigned char kCaseDistance = 0x20;

}  // namespace

std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (size_t i = 0; i < folded.size(); ++i) {
    auto& c = reinterpret_cast<unsigned char&>(folded[i]);
    if (c >= 'A' && c <= 'Z') {
      c += kCaseDistance;
    } else if (c == kLatin1Lead && i + 1 < folded.size()) {
      auto& next = reinterpret_cast<unsigned char&>(folded[++i]);
      if (next >= kLatin1UpperFirst && next <= kLatin1UpperLast && next != kMultiplicationSign) {
        next += kCaseDistance;
      }
    }
  }
  return folded;
}

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - kCaseDistance);
  }
  return upper;
}

int CompareText(std::string_view left, std::string_view right, int compareMode) {
  if (compareMode == TextCompareMode) return FoldCase(left).compare(FoldCase(right));
  return left.compare(right);
}

}  // namespace velmora
