#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/DateTime.h"
#include "platform/machine/Machine.h"

namespace velmora {

// Dates and times in the machine's regional formats, with the pictures Windows keeps them in:
// d dd ddd dddd, M MM MMM MMMM, y yy yyyy, h hh H HH, m mm, s ss, t tt, 'literal text'.
// Day and month names are German for a German locale, English otherwise.
class RegionalFormat {
 public:
  explicit RegionalFormat(RegionalSettings settings) : settings_(std::move(settings)) {}

  std::string Format(const DateTime& moment, const std::string& picture) const;
  std::string ShortDate(const DateTime& moment) const;
  std::string LongDate(const DateTime& moment) const;
  std::string LongTime(const DateTime& moment) const;
  // The short date followed by the long time, as the general date format shows a moment.
  std::string GeneralDate(const DateTime& moment) const;
  // A moment as the machine writes it: day, month and year in digits in the order of the short
  // date format (a two-digit year is 1950 to 2049), then optionally hours, minutes and seconds
  // with "AM"/"PM". Nothing for a text that is no such date, or a date that does not exist.
  std::optional<DateTime> ReadDate(std::string_view text) const;

 private:
  bool German() const;
  std::string Field(const DateTime& moment, char letter, size_t count) const;

  RegionalSettings settings_;
};

}  // namespace velmora
