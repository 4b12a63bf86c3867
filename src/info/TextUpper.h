#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Upper case one character for one, through Qt's Unicode tables: "ü" becomes "Ü", "ß" stays
// "ß", so a text keeps its width in characters. Bytes that are no valid UTF-8 stay as they are.
class TextUpper {
 public:
  static std::string Of(std::string_view text);
};

}  // namespace velmora
