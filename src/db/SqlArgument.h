#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The text for use inside a quoted SQL literal: every "'" doubled.
inline std::string BuildSQLArgument(std::string_view text) {
  std::string argument;
  argument.reserve(text.size());
  for (const char c : text) {
    argument += c;
    if (c == '\'') argument += c;
  }
  return argument;
}

}  // namespace velmora
