// The live library's own date-time value: a count of 100-nanosecond ticks
// since 1601-01-01 00:00:00 on the proleptic Gregorian calendar, with a
// validity status, and a span of the same unit. The frame path formats picture
// time stamps with it; the device clock code does arithmetic with it.
//
// Calendar: years are astronomical (year 0 is the year before year 1, and a
// leap year), so negative years continue the calendar without a gap. Every
// conversion is exact over the whole range a 64-bit tick count can hold
// (about year -27627 to year 30828); anything that would leave that range is
// refused or makes the result invalid, never wraps.
#pragma once

#include <cstdint>

#include "dvr/types.h"

namespace onwatch {

enum class DateTimeStatus : int32_t { kValid = 0, kInvalid = 1, kNull = 2 };

struct DateTimeValue {
  DateTimeStatus status = DateTimeStatus::kNull;
  int64_t ticks = 0;  // 100 ns units since 1601-01-01 00:00:00
};

struct DateTimeSpan {
  DateTimeStatus status = DateTimeStatus::kNull;
  int64_t ticks = 0;  // signed length in 100 ns units
};

// A broken-down time. Fields going into TicksFromParts may lie outside their
// usual ranges (day 0 is the last day of the previous month, minute 75 is an
// hour and a quarter); dayOfYear and dayOfWeek are only filled on the way out.
struct DateTimeParts {
  int32_t year = 0;
  int32_t month = 1;        // 1..12
  int32_t day = 1;          // 1..31
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t millisecond = 0;
  int32_t microsecond = 0;
  int32_t nanosecond = 0;   // a multiple of 100 when it comes from ticks
  int32_t dayOfYear = 1;    // 1..366
  int32_t dayOfWeek = 1;    // 1 = Sunday .. 7 = Saturday
};

inline constexpr int kMinYear = -29000;
inline constexpr int kMaxYear = 29000;
inline constexpr int64_t kTicksPerSecond = 10'000'000;
inline constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

// Converts year..nanosecond (nanoseconds rounded to the nearest 100, halves
// away from zero) into ticks. False, with ticks unchanged, unless
// kMinYear <= year <= kMaxYear and 1 <= month <= 12, or when the instant lies
// outside the 64-bit tick range.
bool TicksFromParts(const DateTimeParts& parts, int64_t& ticks);

// The inverse, for any tick count, with day of year and day of week.
DateTimeParts PartsFromTicks(int64_t ticks);

// Valid with the time's ticks (microseconds, nanoseconds 0; the day of week
// is not read), or invalid with the ticks left as they were.
void DateTimeFromSystemTime(DateTimeValue& value, const SYSTEMTIME& time);

// False unless the value is valid and its year fits a SYSTEMTIME (0..65535);
// otherwise fills every field, day of week 0 = Sunday.
bool DateTimeToSystemTime(const DateTimeValue& value, SYSTEMTIME& time);

// A valid span of the summed length (nanoseconds rounded as above); invalid
// when the length does not fit the 64-bit tick range.
DateTimeSpan MakeSpan(int64_t days, int64_t hours, int64_t minutes, int64_t seconds, int64_t milliseconds,
                      int64_t microseconds, int64_t nanoseconds);

// Null (ticks 0) if either operand is null; else invalid (ticks 0) if either
// is invalid or the result leaves the tick range; else valid.
DateTimeValue AddSpan(const DateTimeValue& value, const DateTimeSpan& span);
DateTimeValue SubtractSpan(const DateTimeValue& value, const DateTimeSpan& span);

}  // namespace onwatch
