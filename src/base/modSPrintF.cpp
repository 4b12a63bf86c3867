/*
 * Expands a template in one pass: escapes are first rewritten into bracket placeholders, then each
 * "[...]" is found from left to right and replaced. The replacement is a value, a literal bracket
 * or backslash, or a format picture. A sequential counter tracks the value that the next
 * unnumbered placeholder takes. Any failure goes through the guard and ends the call with empty
 * text.
 */
#include "base/modSPrintF.h"

#include "base/FormatPicture.h"
#include "base/Guard.h"
#include "base/ReplaceAll.h"
#include "base/VbError.h"

namespace velmora::modSPrintF {
namespace {

constexpr int32_t kMissingBracket = static_cast<int32_t>(0x80040001);
constexpr int32_t kMissingValue = static_cast<int32_t>(0x80040002);
constexpr int32_t kScriptRefused = static_cast<int32_t>(0x80040003);

std::string Unescaped(std::string_view format) {
  std::string text(format);
  // Doubled backslashes are rewritten first, so that in "\\n" the second backslash is not read as
  // the start of "\n"; the "[\]" they become later expands to one backslash.
  ReplaceAll(text, "\\\\", "[\\]");
  ReplaceAll(text, "\\t", "\t");
  ReplaceAll(text, "\\r", "\r");
  ReplaceAll(text, "\\n", "\r\n");
  ReplaceAll(text, "\\[", "[(]");
  return text;
}

// How many characters (UTF-16 units, as the platform counts them) the first `bytes` bytes of a
// UTF-8 text hold.
size_t CharactersBefore(std::string_view text, size_t bytes) {
  // Example: for "é[" with bytes 2 the count is 1, since 0xC3 starts a character and 0xA9
  // continues it; the error message adds one to this for a 1-based position.
  size_t units = 0;
  for (size_t i = 0; i < bytes && i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) ++units;  // every byte that starts a character
    if (byte >= 0xF0) ++units;           // four bytes: a surrogate pair
  }
  return units;
}

// True only for "2" or "2:..."; "0", "12" or "2x" stay plain specifiers.
bool IsNumbered(std::string_view inner) {
  return !inner.empty() && inner[0] >= '1' && inner[0] <= '9' &&
         (inner.size() == 1 || inner[1] == ':');
}

// One placeholder's replacement; `consumesValue` tells whether it took a value.
struct Replacement {
  std::string text;
  bool consumesValue = true;
};

Replacement Replace(std::string_view specifier, const std::vector<Variant>& params, int64_t index,
                    std::string_view decimalSeparator) {
  // These two are checked before the range test, so "[(]" and "[\]" work with no values and never
  // consume one.
  if (specifier == "(") return {"[", false};
  if (specifier == "\\") return {"\\", false};
  if (index < 0 || index >= static_cast<int64_t>(params.size())) {
    throw VbError(
        kMissingValue,
        "Missing value in printf-call for format string '[" + std::string(specifier) + "]'!",
        "printf");
  }
  const Variant& value = params[static_cast<size_t>(index)];
  if (specifier == "*") return {value.ToText(decimalSeparator)};
  // An empty "[]" gives empty text but still consumes a value.
  if (specifier.empty()) return {};
  return {FormatPicture(value, specifier, decimalSeparator)};
}

}  // namespace

std::string mmSPrintF(std::string_view iFormatSpecifier, const std::vector<Variant>& iParams,
                      std::string_view decimalSeparator) {
  Guard guard{"modSPrintF", "mmSPrintF", "qdxData"};
  std::string text = Unescaped(iFormatSpecifier);
  const int64_t lastIndex = static_cast<int64_t>(iParams.size()) - 1;
  int64_t sequential = 0;
  size_t position = 0;
  while (true) {
    const size_t open = text.find('[', position);
    if (open == std::string::npos) return text;
    const size_t close = text.find(']', open + 1);
    if (close == std::string::npos) {
      guard.Do([&] {
        throw VbError(kMissingBracket,
                      "Missing ']' after '[' at position " +
                          std::to_string(CharactersBefore(text, open) + 1) + "!",
                      "printf");
      });
      return {};
    }
    std::string_view inner = std::string_view(text).substr(open + 1, close - open - 1);
    const bool numbered = IsNumbered(inner);
    int64_t index = sequential;
    if (numbered) {
      // Digit '1' is index 0, and an index past the end is clamped, so "[5:*]" with two values
      // takes the second; with no values lastIndex is -1 and Replace reports the missing value.
      index = std::min<int64_t>(inner[0] - '1', lastIndex);
      inner.remove_prefix(std::min<size_t>(2, inner.size()));
    }
    Replacement replacement;
    if (!inner.empty() && inner[0] == '=') {
      guard.Do([] {
        throw VbError(kScriptRefused,
                      "No script code allowed in placeholder string. Use the msprintf "
                      "COM-component instead.",
                      "msprintf");
      });
      if (guard.Left()) return {};
      // Refused, the placeholder stays as text but takes its value like any other.
      replacement = {std::string(inner), true};
    } else if (!guard.Do([&] { replacement = Replace(inner, iParams, index, decimalSeparator); })) {
      return {};
    }
    text.replace(open, close - open + 1, replacement.text);
    // Scanning resumes after the inserted text, so a value containing '[' is never expanded.
    position = open + replacement.text.size();
    // Numbered placeholders leave the counter alone: "[*] [2:*] [*]" with a, b, c gives "a b b".
    if (!numbered) sequential = replacement.consumesValue ? index + 1 : index;
  }
}

}  // namespace velmora::modSPrintF
