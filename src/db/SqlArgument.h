#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The text with every `quote` doubled, for use between two of them.
inline std::string Doubled(std::string_view text, char quote) {
  std::string doubled;
  doubled.reserve(text.size());
  for (const char c : text) {
    doubled += c;
    if (c == quote) doubled += c;
  }
  return doubled;
}

// The text for use inside a quoted SQL literal: every "'" doubled.
inline std::string BuildSQLArgument(std::string_view text) {
  return Doubled(text, '\'');
}

// A table or schema name as SQL writes it in double quotes ("a""b").
inline std::string QuotedName(std::string_view name) {
  return '"' + Doubled(name, '"') + '"';
}

}  // namespace velmora
