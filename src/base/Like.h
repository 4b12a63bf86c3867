#pragma once

#include <string_view>

namespace velmora {

// The platform's pattern match, case-sensitive and on characters (UTF-8 text; a byte that
// starts no character counts as one): "*" any run of characters, "?" one character, "#" one
// digit 0-9, "[list]" one character of the list ("a-z" a range, "!" first: any character not in
// the list, "[]" no character at all); every other character stands for itself. A "[" without
// its "]" stands for itself. The whole text must match.
bool Like(std::string_view text, std::string_view pattern);

}  // namespace velmora
