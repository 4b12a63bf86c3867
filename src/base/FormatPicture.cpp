/*
 * Formats a Variant with a picture. NumberOf first turns the value into a number, or keeps text
 * that is no number, which is returned as it is. A picture starting with 0, # or . goes through
 * ParseNumberPicture, PlainDigits and RoundDigits, so decimals are rounded on exact digit strings
 * rather than on doubles. Any other picture is read by FormatDate. A DateTime is formatted
 * directly; a number in range is first turned into a date with DateTime::FromSerial.
 */
#include "base/FormatPicture.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace velmora {
namespace {

// Bounds of the serials that are formatted as dates; the upper one is excluded.
constexpr double kFirstSerial = -657434;
constexpr double kLastSerial = 2958466;

// The picture's digit counts, plus whatever text follows the digits. A "#" before the point adds
// no integer digit.
struct NumberPicture {
  int minIntegerDigits = 0;
  int minDecimals = 0;
  int maxDecimals = 0;
  bool hasPoint = false;
  std::string_view literal;
};

bool IsNumberPicture(std::string_view picture) {
  return !picture.empty() && (picture[0] == '0' || picture[0] == '#' || picture[0] == '.');
}

// Reads characters until one is not a digit mark or is a second point; the rest is the literal.
// For "00.## sek." this gives 2 integer digits, 0 to 2 decimals and the literal " sek.".
NumberPicture ParseNumberPicture(std::string_view picture) {
  NumberPicture result;
  size_t position = 0;
  for (; position < picture.size(); ++position) {
    const char c = picture[position];
    if (c == '.' && !result.hasPoint) {
      result.hasPoint = true;
    } else if (c == '0') {
      if (result.hasPoint) {
        ++result.minDecimals;
        ++result.maxDecimals;
      } else {
        ++result.minIntegerDigits;
      }
    } else if (c == '#') {
      if (result.hasPoint) ++result.maxDecimals;
    } else {
      break;
    }
  }
  result.literal = picture.substr(position);
  return result;
}

// Returns nothing for empty text or trailing junk. Spaces are trimmed first. One leading "+" is
// dropped because from_chars does not read it.
std::optional<double> ParseNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  return value;
}

// Exactly one member is set. An empty value sets `unchanged` to empty text.
struct Number {
  std::optional<double> value;
  std::optional<std::string> unchanged;  // a value that is no number keeps its text
};

Number NumberOf(const Variant& value) {
  struct Visitor {
    Number operator()(std::monostate) const { return {{}, std::string()}; }
    // True counts as -1 and false as 0.
    Number operator()(bool v) const { return {v ? -1.0 : 0.0, {}}; }
    Number operator()(int64_t v) const { return {static_cast<double>(v), {}}; }
    Number operator()(double v) const { return {v, {}}; }
    Number operator()(const DateTime& v) const { return {v.ToSerial(), {}}; }
    Number operator()(const std::string& v) const {
      if (const auto number = ParseNumber(v)) return {number, {}};
      return {{}, v};
    }
  };
  return std::visit(Visitor{}, value.Value());
}

// Rounds a plain decimal digit string (integer and fraction) half away from zero.
void RoundDigits(std::string& integer, std::string& fraction, int decimals) {
  if (static_cast<int>(fraction.size()) <= decimals) return;
  const bool roundUp = fraction[decimals] >= '5';
  fraction.resize(decimals);
  if (!roundUp) return;
  std::string digits = integer + fraction;
  int position = static_cast<int>(digits.size()) - 1;
  for (; position >= 0 && digits[position] == '9'; --position) digits[position] = '0';
  if (position < 0) {
    digits.insert(digits.begin(), '1');
  } else {
    ++digits[position];
  }
  integer = digits.substr(0, digits.size() - fraction.size());
  fraction = digits.substr(digits.size() - fraction.size());
}

// The shortest decimal digits that give the value back, as integer and fraction digits.
void PlainDigits(double value, std::string& integer, std::string& fraction) {
  char buffer[64];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
  const std::string_view scientific(buffer, end - buffer);
  const size_t exponentAt = scientific.find('e');
  std::string digits;
  for (const char c : scientific.substr(0, exponentAt)) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  const std::string_view exponentText = scientific.substr(exponentAt + 1);
  std::from_chars(exponentText.data() + (exponentText[0] == '+'),
                  exponentText.data() + exponentText.size(), exponent);
  const int integerDigits = exponent + 1;
  if (integerDigits <= 0) {
    integer = "0";
    fraction = std::string(-integerDigits, '0') + digits;
  } else if (integerDigits >= static_cast<int>(digits.size())) {
    integer = digits + std::string(integerDigits - digits.size(), '0');
    fraction.clear();
  } else {
    integer = digits.substr(0, integerDigits);
    fraction = digits.substr(integerDigits);
  }
}

std::string FormatNumber(double value, std::string_view picture,
                         std::string_view decimalSeparator) {
  const NumberPicture format = ParseNumberPicture(picture);
  std::string integer;
  std::string fraction;
  PlainDigits(std::fabs(value), integer, fraction);

  RoundDigits(integer, fraction, format.maxDecimals);
  // Trailing zeros are kept only up to the picture's "0" decimals; "#" decimals disappear when
  // they are zero.
  while (static_cast<int>(fraction.size()) > format.minDecimals && fraction.back() == '0') {
    fraction.pop_back();
  }
  while (static_cast<int>(fraction.size()) < format.minDecimals) fraction += '0';
  const size_t firstDigit = integer.find_first_not_of('0');
  // Leading zeros are stripped, then padded back to the picture's "0" count. With "#.##", 0.5
  // prints as ".5".
  integer = firstDigit == std::string::npos ? "" : integer.substr(firstDigit);
  if (static_cast<int>(integer.size()) < format.minIntegerDigits) {
    integer = std::string(format.minIntegerDigits - integer.size(), '0') + integer;
  }

  // A value that rounds to all zeros drops its sign: -0.001 with "0.00" gives "0.00".
  const bool isZero = (integer + fraction).find_first_not_of('0') == std::string::npos;
  std::string text = value < 0 && !isZero ? "-" : "";
  text += integer;
  // The separator is written whenever the picture has a point, even with no fraction digits left:
  // 12 with "0.#" gives "12.".
  if (format.hasPoint) text += std::string(decimalSeparator) + fraction;
  return text + std::string(format.literal);
}

// Pads with zeros to the width and never cuts a longer number.
std::string Padded(int value, size_t width) {
  const std::string text = std::to_string(value);
  return text.size() < width ? std::string(width - text.size(), '0') + text : text;
}

int DayOfYear(const DateTime& date) {
  const DateTime newYear{date.year, 1, 1, 0, 0, 0};
  // ToSerial keeps the whole days in the integer part on either side of the epoch, so truncation
  // drops only the time. For 1 February this gives 31 - 0 + 1 = 32.
  return static_cast<int>(date.ToSerial()) - static_cast<int>(newYear.ToSerial()) + 1;
}

// `run` comes from FormatDate. A single "y" gives the day of the year, and the default branch
// serves "s", the only letter of kFields left.
std::string FormatField(char letter, size_t run, const DateTime& date) {
  switch (letter) {
    case 'y':
      if (run >= 4) return Padded(date.year, 4);
      if (run >= 2) return Padded(date.year % 100, 2);
      return std::to_string(DayOfYear(date));
    case 'm':
      return Padded(date.month, run);
    case 'd':
      return Padded(date.day, run);
    case 'h':
      return Padded(date.hour, run);
    case 'n':
      return Padded(date.minute, run);
    default:
      return Padded(date.second, run);
  }
}

// Letters are matched without regard to case. A run is capped at 4 for "y" and 2 for the others,
// so "mmm" prints as "mm" followed by "m". "yyy" becomes a two-digit year, and its third "y" then
// starts a run of one: the day of the year.
std::string FormatDate(const DateTime& date, std::string_view picture) {
  static constexpr std::string_view kFields = "ymdhns";
  std::string text;
  size_t position = 0;
  while (position < picture.size()) {
    const char letter =
        static_cast<char>(std::tolower(static_cast<unsigned char>(picture[position])));
    if (kFields.find(letter) == std::string_view::npos) {
      text += picture[position++];
      continue;
    }
    const size_t longest = letter == 'y' ? 4 : 2;
    size_t run = 0;
    while (position + run < picture.size() && run < longest &&
           std::tolower(static_cast<unsigned char>(picture[position + run])) == letter) {
      ++run;
    }
    if (letter == 'y' && run == 3) run = 2;
    text += FormatField(letter, run, date);
    position += run;
  }
  return text;
}

}  // namespace

// Checks in this order: text kept unchanged, then number pictures, then a DateTime, then a serial
// taken as a date. So true under a date picture is the serial -1, which is 1899-12-29.
std::string FormatPicture(const Variant& value, std::string_view picture,
                          std::string_view decimalSeparator) {
  const Number number = NumberOf(value);
  if (number.unchanged) return *number.unchanged;
  if (IsNumberPicture(picture)) {
    // Infinity and NaN have no digits to round, so they keep their plain text.
    if (!std::isfinite(*number.value)) return value.ToText(decimalSeparator);
    return FormatNumber(*number.value, picture, decimalSeparator);
  }
  if (const auto* date = std::get_if<DateTime>(&value.Value())) return FormatDate(*date, picture);
  // Serials outside the years 100 to 9999 name no date.
  if (!(*number.value >= kFirstSerial && *number.value < kLastSerial)) {
    return value.ToText(decimalSeparator);
  }
  return FormatDate(DateTime::FromSerial(*number.value), picture);
}

}  // namespace velmora
