/*
 * Splits the first word off `text` by a separator and optionally copies the remainder into `rest`.
 */
#include "base/GetWordX.h"

namespace velmora {

std::string GetWordX(std::string& text, std::string_view separator, std::string& rest) {
  const size_t position = text.find(separator);
  std::string word;
  if (position == std::string::npos) {
    // A moved-from string is valid but unspecified; clear() leaves it empty.
    word = std::move(text);
    text.clear();
  } else {
    word = text.substr(0, position);
    text.erase(0, position + separator.size());
  }
  if (rest != "<NULL>") rest = text;
  return word;
}

}  // namespace velmora
