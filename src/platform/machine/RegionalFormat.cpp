/*
 * Formats and parses dates with Windows-style pictures taken from the machine's regional settings.
 * Format walks a picture, copying literal and quoted text, and hands each run of one pattern
 * letter to Field. Field renders that run with German or English names depending on the locale.
 * ReadDate goes the other way: DateOrder derives the day/month/year order and separator from the
 * short date picture. ReadDate then checks the text number by number against that shape and
 * validates the date through a serial round trip.
 */
#include "platform/machine/RegionalFormat.h"

#include <array>
#include <cstdio>
#include <utility>
#include <vector>

namespace velmora {
namespace {

constexpr std::array<const char*, 7> kGermanDays = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                                    "Donnerstag", "Freitag", "Samstag"};
constexpr std::array<const char*, 7> kEnglishDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                     "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kGermanMonths = {
    "Januar", "Februar", "März",      "April",   "Mai",      "Juni",
    "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
constexpr std::array<const char*, 12> kEnglishMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Pads with zeros to at least digits places and never cuts: Number(7, 2) is "07", while
// Number(2024, 2) stays "2024".
std::string Number(int value, size_t digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", static_cast<int>(digits), value);
  return text;
}

// 0 for Sunday; the Gregorian calendar.
int Weekday(const DateTime& moment) {
  static constexpr int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the previous year, so the leap-year terms apply from March on.
  // Example: 1 March 2024 gives (2024 + 506 − 20 + 5 + 2 + 1) % 7 = 5, a Friday.
  const int year = moment.month < 3 ? moment.year - 1 : moment.year;
  return (year + year / 4 - year / 100 + year / 400 + offsets[moment.month - 1] + moment.day) % 7;
}

// The first `count` characters (in UTF-8) of a name.
std::string Abbreviated(const std::string& name, size_t count) {
  size_t end = 0;
  // Each step takes one lead byte and then any continuation bytes (10xxxxxx), so "März" cut to 3
  // gives "Mär", which is four bytes.
  for (size_t taken = 0; end < name.size() && taken < count; ++taken) {
    ++end;
    while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) ++end;
  }
  return name.substr(0, end);
}

}  // namespace

bool RegionalFormat::German() const {
  // True for any locale name starting with "de", such as "de-DE" or "de-AT".
  return settings_.localeName.rfind("de", 0) == 0;
}

std::string RegionalFormat::Field(const DateTime& moment, char letter, size_t count) const {
  const int hour12 = moment.hour % 12 == 0 ? 12 : moment.hour % 12;
  // A German time has no AM/PM marker, so "t" and "tt" produce nothing there.
  const std::string designator = German() ? "" : (moment.hour < 12 ? "AM" : "PM");
  switch (letter) {
    case 'd': {
      if (count <= 2) return Number(moment.day, count);
      const std::string name = (German() ? kGermanDays : kEnglishDays)[Weekday(moment)];
      // "ddd" shortens the weekday to two letters in German ("Mo") and three in English ("Mon");
      // four or more letters give the full name.
      return count == 3 ? Abbreviated(name, German() ? 2 : 3) : name;
    }
    case 'M': {
      if (count <= 2) return Number(moment.month, count);
      // month - 1 indexes the table, so month must lie between 1 and 12.
      const std::string name = (German() ? kGermanMonths : kEnglishMonths)[moment.month - 1];
      return count == 3 ? Abbreviated(name, 3) : name;
    }
    case 'y':
      // "y" gives the year modulo 100 without padding (2005 gives "5"), "yy" gives two digits
      // ("05"), and three or more letters give the full year padded to four.
      return count >= 3 ? Number(moment.year, 4) : Number(moment.year % 100, count == 1 ? 1 : 2);
    case 'h':
      // Counts beyond two are treated as two, so "hhh" equals "hh".
      return Number(hour12, std::min<size_t>(count, 2));
    case 'H':
      return Number(moment.hour, std::min<size_t>(count, 2));
    case 'm':
      return Number(moment.minute, std::min<size_t>(count, 2));
    case 's':
      return Number(moment.second, std::min<size_t>(count, 2));
    case 't':
      // A single "t" gives only the marker's first letter, "A" or "P".
      return count == 1 ? designator.substr(0, 1) : designator;
    default:
      return "";
  }
}

std::string RegionalFormat::Format(const DateTime& moment, const std::string& picture) const {
  static const std::string kLetters = "dMyhHmst";
  std::string text;
  for (size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    // A quote starts literal text up to the next quote, so "HH 'Uhr'" gives "14 Uhr". Two quotes
    // in a row give one quote mark, and a quote with no closing one makes the rest of the picture
    // literal.
    if (c == '\'') {
      const size_t close = picture.find('\'', i + 1);
      if (close == i + 1) {
        text += '\'';
      } else {
        text +=
            picture.substr(i + 1, (close == std::string::npos ? picture.size() : close) - i - 1);
      }
      i = close == std::string::npos ? picture.size() : close + 1;
      continue;
    }
    // Characters that are not pattern letters, such as '.', '/', ':' or blanks, are copied as they
    // are.
    if (kLetters.find(c) == std::string::npos) {
      text += c;
      ++i;
      continue;
    }
    // A whole run of one letter is one field: "dddd" is the weekday's name, not four days.
    size_t count = 1;
    while (i + count < picture.size() && picture[i + count] == c) ++count;
    text += Field(moment, c, count);
    i += count;
  }
  return text;
}

std::string RegionalFormat::ShortDate(const DateTime& moment) const {
  return Format(moment, settings_.shortDate);
}

std::string RegionalFormat::LongDate(const DateTime& moment) const {
  return Format(moment, settings_.longDate);
}

std::string RegionalFormat::LongTime(const DateTime& moment) const {
  return Format(moment, settings_.timeFormat);
}

namespace {

// The order of day, month and year in a short date picture and what separates them ('quoted'
// text is literal); nothing for a picture that is no such order of numbers.
std::optional<std::pair<std::string, std::string>> DateOrder(const std::string& picture) {
  std::string order;
  std::string separator;
  bool quoted = false;
  for (const char c : picture) {
    if (c == '\'') {
      quoted = !quoted;
      continue;
    }
    const bool field = !quoted && (c == 'd' || c == 'M' || c == 'y');
    // Only the first appearance of each letter counts toward the order, so "dd.MM.yyyy" gives
    // "dMy".
    if (field && order.find(c) == std::string::npos) order += c;
    // The separator is every character, quoted or not, after the first field and before the
    // second: "dd.MM.yyyy" gives "." and "M/d/yyyy" gives "/".
    if (!field && order.size() == 1) separator += c;
  }
  // A picture that lacks one of the three fields, or runs the first two together, cannot be read.
  if (order.size() != 3 || separator.empty()) return std::nullopt;
  return std::pair{order, separator};
}

}  // namespace

std::optional<DateTime> RegionalFormat::ReadDate(std::string_view text) const {
  const auto picture = DateOrder(settings_.shortDate);
  if (!picture) return std::nullopt;
  const auto& [order, separator] = *picture;
  // A marker of the half day ends the text, after a time.
  std::string_view body = text;
  while (!body.empty() && body.back() == ' ') body.remove_suffix(1);
  while (!body.empty() && body.front() == ' ') body.remove_prefix(1);
  // Only all upper or all lower case counts as a marker; "Pm" stays in the body and is refused
  // later as a trailing non-digit.
  const std::string_view marker = body.size() >= 2 ? body.substr(body.size() - 2) : "";
  const bool afternoon = marker == "PM" || marker == "pm";
  const bool morning = marker == "AM" || marker == "am";
  if (afternoon || morning) body.remove_suffix(2);
  while (!body.empty() && body.back() == ' ') body.remove_suffix(1);
  // The numbers, and between them: the date's separator, blanks before the time, ":" in it.
  std::vector<int> numbers;
  std::vector<size_t> widths;
  size_t gap = 0;  // where the text between two numbers starts
  for (size_t i = 0; i < body.size();) {
    if (body[i] < '0' || body[i] > '9') {
      ++i;
      continue;
    }
    const std::string_view between = body.substr(gap, i - gap);
    const size_t index = numbers.size();
    // Before the first number nothing may stand; between date numbers exactly the separator;
    // before the hour only one or more blanks; before minutes and seconds a single ":". With
    // separator ".", "24.12.2023 18:30" fits, while "24.12.2023T18:30" does not.
    const bool fits =
        index == 0   ? between.empty()
        : index < 3  ? between == separator
        : index == 3 ? !between.empty() && between.find_first_not_of(' ') == std::string_view::npos
                     : between == ":";
    // A seventh number is refused.
    if (!fits || index == 6) return std::nullopt;
    const size_t start = i;
    int value = 0;
    for (; i < body.size() && body[i] >= '0' && body[i] <= '9'; ++i) {
      // A fifth digit refuses the number, which also keeps value far from overflow.
      if (i - start == 4) return std::nullopt;
      value = value * 10 + (body[i] - '0');
    }
    numbers.push_back(value);
    widths.push_back(i - start);
    gap = i;
  }
  const bool timed = numbers.size() == 5 || numbers.size() == 6;
  // Text after the last number is refused, as is a count of four numbers (an hour without minutes)
  // or a marker on a date without a time.
  if (gap != body.size() || (numbers.size() != 3 && !timed) || ((afternoon || morning) && !timed)) {
    return std::nullopt;
  }
  DateTime moment;
  for (size_t i = 0; i < 3; ++i) {
    const int value = numbers[i];
    switch (order[i]) {
      case 'd':
        moment.day = value;
        break;
      case 'M':
        moment.month = value;
        break;
      default:
        // A two-digit year as Windows reads it: 1930 to 2029.
        moment.year = widths[i] <= 2 ? (value < 30 ? 2000 + value : 1900 + value) : value;
    }
  }
  if (timed) {
    // With a marker the hour may be 0 to 12; without one it may be 0 to 23.
    const int hours = afternoon || morning ? 12 : 23;
    if (numbers[3] > hours || numbers[4] > 59 || (numbers.size() == 6 && numbers[5] > 59)) {
      return std::nullopt;
    }
    // 12 PM gives 12, 12 AM gives 0 and 1 PM gives 13; without a marker the hour stays as written.
    moment.hour = numbers[3] % (afternoon || morning ? 12 : 24) + (afternoon ? 12 : 0);
    moment.minute = numbers[4];
    moment.second = numbers.size() == 6 ? numbers[5] : 0;
  }
  // The ranges are checked first, so the serial round trip only sees plausible months and days.
  if (moment.month < 1 || moment.month > 12 || moment.day < 1 || moment.day > 31) {
    return std::nullopt;
  }
  // A day the month lacks (31.02.) comes back as another day.
  const DateTime back = DateTime::FromSerial(moment.ToSerial());
  if (back.day != moment.day || back.month != moment.month) return std::nullopt;
  return moment;
}

std::string RegionalFormat::GeneralDate(const DateTime& moment) const {
  // Trailing blanks are trimmed: a German "HH:mm tt" leaves a blank where the empty marker stands,
  // and an empty time picture leaves one after the date.
  std::string text = ShortDate(moment) + " " + LongTime(moment);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace velmora
