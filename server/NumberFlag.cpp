/*
 * Parses a command-line number, with a binary unit suffix allowed on byte flags, checks it against
 * the flag's range, and words the message for a refused text.
 */
#include "NumberFlag.h"

#include <charconv>
#include <string_view>

namespace velmora::server {
namespace {

struct Unit {
  std::string_view suffix;
  int shift;
};
// Each unit shifts the number left by its power of two, so "3MiB" is 3 << 20 = 3145728.
constexpr Unit kUnits[] = {{"KiB", 10}, {"MiB", 20}, {"GiB", 30}, {"TiB", 40}};

}  // namespace

std::optional<uint64_t> NumberFlag::Parse(const std::string& text) const {
  std::string_view digits = text;
  int shift = 0;
  for (const Unit& unit : kUnits) {
    // Suffixes are removed only on byte flags. On other flags "4KiB" keeps its suffix and fails as
    // no number.
    if (bytes && digits.ends_with(unit.suffix)) {
      digits.remove_suffix(unit.suffix.size());
      shift = unit.shift;
      break;
    }
  }
  uint64_t number = 0;
  // from_chars takes no sign and no blanks: "-1", "+1" and " 1" are refused as a whole.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // A unit with no digits before it, such as "MiB" alone, leaves an empty number and is refused.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return {};
  // Refuses values whose shift would lose bits: with TiB (shift 40), anything above 16777215 is
  // refused.
  if (shift > 0 && number > (UINT64_MAX >> shift)) return {};
  number <<= shift;
  if (number < least || number > most) return {};
  return number;
}

std::string NumberFlag::Problem(const std::string& text) const {
  return std::string(name) + " takes a whole number from " + std::to_string(least) + " to " +
         std::to_string(most) + (bytes ? " (bytes; KiB, MiB, GiB or TiB may follow)" : "") +
         ", not \"" + text + "\"";
}

}  // namespace velmora::server
