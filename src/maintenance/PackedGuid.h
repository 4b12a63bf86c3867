#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The installer's two spellings of a product code: braced ("{12345678-9ABC-DEF0-1234-
// 56789ABCDEF0}") and packed, as its registry keys are named (32 hex digits, each group's
// digits in the reverse order the installer stores them).
class PackedGuid {
 public:
  // Nothing when the text is not a packed code.
  static std::optional<std::string> ToBraced(std::string_view packed);
  // Nothing when the text is not a braced code.
  static std::optional<std::string> ToPacked(std::string_view braced);
};

}  // namespace velmora
