#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Splits off the first word: returns the part of `text` before the first `separator` (the whole
// text if there is none) and cuts `text` to what follows it. Unless `rest` holds exactly
// "<NULL>", it receives the cut text too.
std::string GetWordX(std::string& text, std::string_view separator, std::string& rest);

}  // namespace velmora
