/*
 * Converts between DateTime fields and two numeric forms: a Unix moment read as local calendar
 * time, and a day serial counted from kEpoch with the time of day as its fraction. FromSerial and
 * ToSerial share the same sign rule for days before the epoch.
 */
#include "base/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace velmora {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr sys_days kEpoch = sys_days{std::chrono::year{1899} / 12 / 30};
constexpr int kSecondsPerDay = 86400;

}  // namespace

DateTime DateTime::Now() {
  return FromUnixLocal(std::time(nullptr));
}

DateTime DateTime::FromUnixLocal(long long seconds) {
  const auto moment = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&moment, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

// Before the epoch the whole days count backwards while the fraction still counts forward
// from midnight: -1.25 is 1899-12-29 06:00.
DateTime DateTime::FromSerial(double serial) {
  auto dayCount = static_cast<long long>(std::trunc(serial));
  // The fraction is rounded to whole seconds. Its absolute value is used so a negative serial
  // still gives a time counted forward from midnight.
  long long secondOfDay = std::llround(std::fabs(serial - std::trunc(serial)) * kSecondsPerDay);
  // Rounding can reach a full day, as with 2.9999999, which gives day 3 at 00:00. For -2.9999999
  // the result is day -3 instead.
  if (secondOfDay == kSecondsPerDay) {
    secondOfDay = 0;
    dayCount += serial < 0 ? -1 : 1;
  }
  const year_month_day date{kEpoch + days{dayCount}};
  return {static_cast<int>(date.year()),
          static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())),
          static_cast<int>(secondOfDay / 3600),
          static_cast<int>(secondOfDay / 60 % 60),
          static_cast<int>(secondOfDay % 60)};
}

double DateTime::ToSerial() const {
  const sys_days date{std::chrono::year{year} / month / day};
  const double dayCount = static_cast<double>((date - kEpoch).count());
  const double fraction =
      (hour * 3600 + minute * 60 + second) / static_cast<double>(kSecondsPerDay);
  // The sign rule of FromSerial in reverse: 1899-12-29 06:00 gives -1 - 0.25 = -1.25.
  return dayCount < 0 ? dayCount - fraction : dayCount + fraction;
}

}  // namespace velmora
