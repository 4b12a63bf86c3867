/*
 * Converts between day serials and ISO date text. Text splits a serial into fields with
 * DateTime::FromSerial and prints them. Serial first tries ISO text through IsoSerial, which
 * checks each field by its fixed position and its range before DateTime::ToSerial. Only text that
 * fails that is read as a plain number, and that number must lie within Jet's serial range.
 */
#include "db/DateValue.h"

#include <charconv>
#include <cstdio>

#include "base/DateTime.h"

namespace velmora {
namespace {

// Reads `count` digits at `at`.
bool Digits(std::string_view text, size_t at, size_t count, int& value) {
  // Fails when the digits would run past the end or any of them is not 0 to 9; on failure `value`
  // is left partly built.
  if (at + count > text.size()) return false;
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// Gregorian rule: a century year is leap only when divisible by 400.
bool IsLeap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must already be 1 to 12; IsoSerial checks it before this is reached.
int DaysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Positions are fixed, without padding: year at 0 to 3, month at 5 to 6, day at 8 to 9, hour at 11
// to 12, minute at 14 to 15. A text of 16 characters ends at the minutes.
std::optional<double> IsoSerial(std::string_view text) {
  DateTime date;
  if (!Digits(text, 0, 4, date.year) || text.size() < 10 || text[4] != '-' || text[7] != '-' ||
      !Digits(text, 5, 2, date.month) || !Digits(text, 8, 2, date.day)) {
    return std::nullopt;
  }
  // Years below 100 are refused, matching the lower end of the numeric range in Serial.
  if (date.year < 100 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > DaysIn(date.year, date.month)) {
    return std::nullopt;
  }
  if (text.size() > 10) {
    const bool separated = text[10] == ' ' || text[10] == 'T';
    if (!separated || !Digits(text, 11, 2, date.hour) || text.size() < 16 || text[13] != ':' ||
        !Digits(text, 14, 2, date.minute)) {
      return std::nullopt;
    }
    // Seconds are optional; once a 17th character exists it must be ":" followed by two digits.
    if (text.size() > 16 && (text[16] != ':' || !Digits(text, 17, 2, date.second))) {
      return std::nullopt;
    }
    // Fractions of a second are allowed and dropped.
    if (text.size() > 19 && text[19] != '.') return std::nullopt;
    if (date.hour > 23 || date.minute > 59 || date.second > 59) return std::nullopt;
  }
  return date.ToSerial();
}

}  // namespace

std::string DateValue::Text(double serial) {
  const DateTime date = DateTime::FromSerial(serial);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  std::string result = text;
  // Midnight prints as the date alone, so a date stored without a time reads back without one.
  if (date.hour || date.minute || date.second) {
    std::snprintf(text, sizeof text, " %02d:%02d:%02d", date.hour, date.minute, date.second);
    result += text;
  }
  return result;
}

std::optional<double> DateValue::Serial(std::string_view text) {
  // ISO is tried first. Four digits alone pass the year check but fail the length check, so "1234"
  // falls through and is read as serial 1234.
  if (std::optional<double> iso = IsoSerial(text)) return iso;
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be the number: "12abc" or a leading blank is refused. An empty text is
  // refused too.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  // Jet's dates run from the year 100 to 9999.
  if (number < -657434 || number > 2958465) return std::nullopt;
  return number;
}

}  // namespace velmora
