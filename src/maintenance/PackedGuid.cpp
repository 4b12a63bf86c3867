/*
 * Converts product codes between the braced and packed spellings by reversing fixed runs of hex
 * digits. Each direction first checks the shape and that every character is a hex digit, returns
 * nothing if either check fails, and upper-cases its result.
 */
#include "maintenance/PackedGuid.h"

#include <algorithm>
#include <cctype>

namespace velmora {
namespace {

// The packed form reverses the first three groups whole and then each byte's two digits.
constexpr size_t kReversedRuns[] = {8, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2};

bool AllHex(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Expects exactly 32 digits, one for each position the runs cover. For example, "87654321" becomes
// "12345678", "CBA9" becomes "9ABC", and each later pair is swapped.
std::string Unpacked(std::string_view digits) {
  std::string result;
  size_t at = 0;
  for (const size_t run : kReversedRuns) {
    std::string part(digits.substr(at, run));
    std::reverse(part.begin(), part.end());
    result += part;
    at += run;
  }
  std::transform(result.begin(), result.end(), result.begin(),
                 [](char c) { return static_cast<char>(std::toupper(c)); });
  return result;
}

}  // namespace

std::optional<std::string> PackedGuid::ToBraced(std::string_view packed) {
  // Only exactly 32 hex digits pass.
  if (packed.size() != 32 || !AllHex(packed)) return std::nullopt;
  const std::string digits = Unpacked(packed);
  // The unpacked digits are split into groups of 8, 4, 4, 4 and 12.
  return "{" + digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4) + "-" +
         digits.substr(16, 4) + "-" + digits.substr(20) + "}";
}

std::optional<std::string> PackedGuid::ToPacked(std::string_view braced) {
  if (braced.size() != 38 || braced.front() != '{' || braced.back() != '}') return std::nullopt;
  // Counting the opening brace, the four dashes sit at these indices; in "{12345678-…" the first
  // dash is at index 9.
  for (const size_t dash : {9u, 14u, 19u, 24u}) {
    if (braced[dash] != '-') return std::nullopt;
  }
  std::string digits;
  for (const char c : braced.substr(1, 36)) {
    if (c != '-') digits += c;
  }
  if (digits.size() != 32 || !AllHex(digits)) return std::nullopt;
  // Reversing the same runs again restores the order: the form is its own inverse.
  return Unpacked(digits);
}

}  // namespace velmora
