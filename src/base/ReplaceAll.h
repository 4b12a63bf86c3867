#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Replaces every occurrence of `from` in `text`, left to right; replaced text is not searched
// again.
inline void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t position = text.find(from); position != std::string::npos;
       position = text.find(from, position + to.size())) {
    text.replace(position, from.size(), to);
  }
}

}  // namespace velmora
