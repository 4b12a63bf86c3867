#pragma once

namespace velmora {

// A calendar date with a time of day, the value behind the system's date fields.
struct DateTime {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;

  static DateTime Now();
  // The local time of a moment given in seconds since 1970-01-01 UTC.
  static DateTime FromUnixLocal(long long seconds);
  // Date serials count days from 1899-12-30; the fraction is the time of day.
  static DateTime FromSerial(double serial);
  double ToSerial() const;

  bool operator==(const DateTime&) const = default;
};

}  // namespace velmora
