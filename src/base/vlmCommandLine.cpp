/*
 * Tokenizes a command string and files the tokens into two ordered lists. A word starting with the
 * parameter character opens a parameter, and one starting with the switch character opens a
 * switch. Any other word becomes the value of the item opened last, or a parameter of its own
 * before any item was opened. INIT cuts tokens off the front with zzzGetNextPart and hands each to
 * zzzAddToArray; the accessors then read the lists by index or by name.
 */
#include "base/vlmCommandLine.h"

#include <charconv>

#include "base/Guard.h"
#include "base/ProcessCommandLine.h"
#include "base/Subscript.h"
#include "base/Trim.h"
#include "base/VbError.h"

namespace velmora {
namespace {

constexpr const char* kComponent = "vlmCommandLine";

// Uses the lead byte to find the first UTF-8 character's length, cut to the text's size, so that a
// prefix of several bytes is compared whole.
size_t FirstCharacterLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  size_t length = 1;
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  return std::min(length, text.size());
}

}  // namespace

bool ToBoolean(std::string_view token) {
  const std::string_view text = Trim(token);
  const std::string folded = FoldCase(text);
  if (folded == "true") return true;
  if (folded == "false") return false;
  std::string_view number = text;
  // from_chars rejects a leading '+', so it is dropped here. The number must fill the whole
  // trimmed token: " 0.0 " is false, "-2" is true, and "yes" or empty text fail.
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (number.empty() || error != std::errc() || end != number.data() + number.size()) {
    throw VbError(vbErr::TypeMismatch, "Type mismatch", "VelmoraST");
  }
  return value != 0;
}

vlmCommandLine::vlmCommandLine() {
  INIT("");
}

void vlmCommandLine::INIT(std::string iCommandLine) {
  Guard guard{kComponent, "INIT", this};
  parameters_.clear();
  switches_.clear();
  lastAdded_ = LastAdded::None;
  if (iCommandLine.empty()) guard.Do([&] { iCommandLine = ProcessCommandLine(); });
  // Each zzzGetNextPart call removes at least one character, so the loop ends.
  while (!iCommandLine.empty() && !guard.Left()) {
    guard.Do([&] { zzzAddToArray(zzzGetNextPart(iCommandLine)); });
  }
}

std::string vlmCommandLine::zzzGetNextPart(std::string& text) {
  std::string token;
  bool quoted = false;
  size_t position = 0;
  for (; position < text.size(); ++position) {
    const char c = text[position];
    if (quoted) {
      if (c != '"') {
        token += c;
      } else if (position + 1 < text.size() && text[position + 1] == '"') {
        token += '"';
        ++position;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ' ' || c == '=') {
      // Outside quotes, a space or '=' ends the token; the delimiter is dropped and the rest
      // trimmed, so "/n=v" gives "/n" and then "v".
      break;
    } else {
      token += c;
    }
  }
  const size_t rest = std::min(position + 1, text.size());
  text = std::string(Trim(std::string_view(text).substr(rest)));
  return token;
}

void vlmCommandLine::zzzAddToArray(const std::string& token) {
  Guard guard{kComponent, "zzzAddToArray", this};
  const size_t firstLength = FirstCharacterLength(token);
  const std::string_view first = std::string_view(token).substr(0, firstLength);
  const std::string rest = token.substr(firstLength);
  // An empty token, as from "", has no first character and falls to the value branches.
  if (!first.empty() && first == charForParameter_) {
    parameters_.push_back({rest, ""});
    lastAdded_ = LastAdded::Parameter;
  } else if (!first.empty() && first == charForSwitch_) {
    switches_.push_back({rest, true});
    lastAdded_ = LastAdded::Switch;
  } else if (lastAdded_ == LastAdded::Parameter) {
    // lastAdded_ stays Parameter, so a further plain word replaces this value instead of becoming
    // a parameter.
    parameters_.back().value = token;
  } else if (lastAdded_ == LastAdded::Switch) {
    // ToBoolean throws before the assignment, so a word that is no boolean leaves the switch true.
    guard.Do([&] { switches_.back().value = ToBoolean(token); });
  } else {
    parameters_.push_back({token, token});
  }
}

std::string vlmCommandLine::Parameter(int32_t iIndex) {
  Guard guard{kComponent, "Parameter", this};
  std::string name;
  // Only the upper bound is checked here; past it the result is empty text without a lookup.
  if (iIndex <= ParameterMax()) guard.Do([&] { name = Subscript(parameters_, iIndex).name; });
  return name;
}

std::string vlmCommandLine::ValueByIndex(int32_t iIndex) {
  Guard guard{kComponent, "ValueByIndex", this};
  std::string value;
  if (iIndex <= ParameterMax()) guard.Do([&] { value = Subscript(parameters_, iIndex).value; });
  return value;
}

std::string vlmCommandLine::Switch(int32_t iIndex) {
  Guard guard{kComponent, "Switch", this};
  std::string name;
  if (iIndex <= SwitchMax()) guard.Do([&] { name = Subscript(switches_, iIndex).name; });
  return name;
}

std::string vlmCommandLine::ValueByName(std::string_view iName, int32_t iCompareMode) {
  for (const auto& parameter : parameters_) {
    // The first matching name wins; a missing name and a parameter without a value both give empty
    // text.
    if (CompareText(parameter.name, iName, iCompareMode) == 0) return parameter.value;
  }
  return {};
}

bool vlmCommandLine::SwitchByName(std::string_view iName, int32_t iCompareMode) {
  for (const auto& entry : switches_) {
    if (CompareText(entry.name, iName, iCompareMode) == 0) return entry.value;
  }
  return false;
}

}  // namespace velmora
