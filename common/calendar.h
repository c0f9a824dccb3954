// Calendar arithmetic on the proleptic Gregorian calendar with astronomical
// years (year 0 is the year before year 1, and a leap year): day numbers,
// days of the week, and the C library's broken-down time as SYSTEMTIME.
// Header-only, so that the platform layer uses it without linking the common
// library.
#pragma once

#include <cstdint>
#include <ctime>

#include "dvr/types.h"

namespace dvr {

constexpr bool IsLeapYear(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The number of days of month 1..12 of the year.
constexpr int DaysInMonth(int64_t year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to year-month-day (negative before it). month is
// 1..12; day may lie outside the month and then counts on from its first day
// (day 0 is the last day of the previous month, 2008-02-31 is 2008-03-02).
constexpr int64_t DaysFromCivil(int64_t year, int month, int64_t day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// The day of the week of a day number of DaysFromCivil: 0 = Sunday .. 6 =
// Saturday (1970-01-01 was a Thursday).
constexpr int DayOfWeek(int64_t daysFrom1970) { return static_cast<int>(((daysFrom1970 % 7) + 7 + 4) % 7); }

// A SYSTEMTIME of these fields, each cut to its 16 bits.
constexpr SYSTEMTIME SystemTimeOf(int64_t year, int64_t month, int64_t dayOfWeek, int64_t day, int64_t hour,
                                  int64_t minute, int64_t second, int64_t milliseconds = 0) {
  return SYSTEMTIME{static_cast<WORD>(year),   static_cast<WORD>(month),  static_cast<WORD>(dayOfWeek),
                    static_cast<WORD>(day),    static_cast<WORD>(hour),   static_cast<WORD>(minute),
                    static_cast<WORD>(second), static_cast<WORD>(milliseconds)};
}

// The fields of a broken-down time (from gmtime_r or localtime_r), as they
// are; milliseconds 0.
inline SYSTEMTIME SystemTimeFromTm(const std::tm& fields) {
  return SystemTimeOf(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_wday, fields.tm_mday, fields.tm_hour,
                      fields.tm_min, fields.tm_sec);
}

}  // namespace dvr
