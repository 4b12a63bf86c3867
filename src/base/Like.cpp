#include "base/Like.h"

#include <cstdint>
#include <vector>

namespace velmora {
namespace {

// The characters of UTF-8 text; a byte that begins no valid character is one of its own.
std::vector<char32_t> Characters(std::string_view text) {
  std::vector<char32_t> characters;
  characters.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80                   ? 1
                          : lead >= 0xF0 && lead < 0xF5 ? 4
                          : lead >= 0xE0                ? 3
                          : lead >= 0xC2 && lead < 0xE0 ? 2
                                                        : 0;
    char32_t character = length == 1   ? lead
                         : length == 2 ? lead & 0x1F
                         : length == 3 ? lead & 0x0F
                                       : lead & 0x07;
    bool valid = length > 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      character = (character << 6) | (next & 0x3F);
    }
    if (!valid) {
      characters.push_back(lead);
      ++i;
      continue;
    }
    characters.push_back(character);
    i += length;
  }
  return characters;
}

// One element of a pattern.
struct Element {
  enum class Kind { Literal, Any, Run, Digit, List, Nothing } kind;
  char32_t literal = 0;
  bool negated = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;

  bool Matches(char32_t c) const {
    switch (kind) {
      case Kind::Literal:
        return c == literal;
      case Kind::Any:
        return true;
      case Kind::Digit:
        return c >= U'0' && c <= U'9';
      case Kind::List: {
        bool in = false;
        for (const auto& [low, high] : ranges) in = in || (c >= low && c <= high);
        return in != negated;
      }
      default:
        return false;
    }
  }
};

// A bracketed list from just after its "[" to its "]"; false when the "]" never comes.
bool ReadList(const std::vector<char32_t>& pattern, size_t& at, Element& list) {
  size_t i = at;
  if (i < pattern.size() && pattern[i] == U'!') {
    list.negated = true;
    ++i;
  }
  for (; i < pattern.size() && pattern[i] != U']'; ++i) {
    const char32_t low = pattern[i];
    // A "-" between two characters makes a range; first or last it is itself.
    if (i + 2 < pattern.size() && pattern[i + 1] == U'-' && pattern[i + 2] != U']') {
      list.ranges.emplace_back(low, pattern[i + 2]);
      i += 2;
    } else {
      list.ranges.emplace_back(low, low);
    }
  }
  if (i >= pattern.size()) return false;
  const bool empty = list.ranges.empty() && !list.negated;
  list.kind = empty ? Element::Kind::Nothing : Element::Kind::List;
  at = i + 1;
  return true;
}

std::vector<Element> Compile(std::string_view text) {
  const std::vector<char32_t> pattern = Characters(text);
  std::vector<Element> elements;
  for (size_t i = 0; i < pattern.size();) {
    const char32_t c = pattern[i];
    Element element{Element::Kind::Literal, c, false, {}};
    if (c == U'*') {
      element.kind = Element::Kind::Run;
    } else if (c == U'?') {
      element.kind = Element::Kind::Any;
    } else if (c == U'#') {
      element.kind = Element::Kind::Digit;
    } else if (c == U'[') {
      size_t after = i + 1;
      Element list{Element::Kind::List, 0, false, {}};
      if (ReadList(pattern, after, list)) {
        if (list.kind != Element::Kind::Nothing) elements.push_back(std::move(list));
        i = after;
        continue;
      }
    }
    elements.push_back(std::move(element));
    ++i;
  }
  return elements;
}

}  // namespace

// Which prefixes of the pattern match the text read so far, one character at a time: time
// grows with the product of the two lengths, never exponentially with the runs.
bool Like(std::string_view text, std::string_view pattern) {
  const std::vector<Element> elements = Compile(pattern);
  const std::vector<char32_t> characters = Characters(text);
  std::vector<uint8_t> matched(elements.size() + 1, 0);
  matched[0] = 1;
  // A run matches nothing as well.
  for (size_t p = 0; p < elements.size() && elements[p].kind == Element::Kind::Run; ++p) {
    matched[p + 1] = 1;
  }
  std::vector<uint8_t> next(elements.size() + 1, 0);
  for (const char32_t c : characters) {
    next.assign(elements.size() + 1, 0);
    for (size_t p = 0; p < elements.size(); ++p) {
      const Element& element = elements[p];
      if (element.kind == Element::Kind::Run) {
        next[p + 1] = next[p + 1] || matched[p + 1] || next[p];
      } else if (matched[p] && element.Matches(c)) {
        next[p + 1] = 1;
      }
    }
    matched.swap(next);
  }
  return matched[elements.size()] != 0;
}

}  // namespace velmora
