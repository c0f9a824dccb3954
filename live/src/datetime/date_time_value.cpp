// The tick arithmetic of the live date-time value and its SYSTEMTIME conversions.
#include "live/src/datetime/date_time_value.h"

#include <algorithm>
#include <array>
#include <limits>

#include "common/calendar.h"

namespace onwatch {

namespace {

// Sums of fields may exceed 64 bits before they are checked against the tick
// range, so they are formed in 128 bits.
using Wide = __int128;

// All these factors are 64-bit, so a sum stays exact only while one operand of each product is
// Wide, as the sums below arrange.
constexpr int64_t kTicksPerMillisecond = 10'000;
constexpr int64_t kTicksPerMicrosecond = 10;
// Cycle lengths as counted from 1601: 400 years hold 97 leap days (146,000 + 97), each of the
// first three centuries 24 (36,500 + 24), and four years ending in a leap year one (1,460 + 1).
constexpr int64_t kDaysPer400Years = 146'097;
constexpr int64_t kDaysPer100Years = 36'524;
constexpr int64_t kDaysPer4Years = 1'461;

// Common-year table: entry month - 1 is the zero-based day on which a month starts, entry month
// the day after it ends. Users add the leap day themselves.
constexpr std::array<int, 13> kDaysBeforeMonth = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// Integer division truncates towards zero, so one is taken off when there is a remainder and the
// signs differ: -1 over 146,097 gives -1, not 0.
constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Must run before narrowing to int64_t, because the cast itself would not report a lost high part.
bool FitsTicks(Wide value) {
  return value >= std::numeric_limits<int64_t>::min() && value <= std::numeric_limits<int64_t>::max();
}

// Nanoseconds in 100 ns ticks, to the nearest tick, halves away from zero.
Wide NanosecondsToTicks(Wide nanoseconds) {
  // Adds half a tick and truncates: 149 gives 1, 150 gives 2. Negatives are mirrored first,
  // because -150 + 50 would truncate to -1 instead of -2.
  return nanoseconds >= 0 ? (nanoseconds + 50) / 100 : -((-nanoseconds + 50) / 100);
}

// Days from 1601-01-01 (the tick epoch) to year-month-day.
int64_t DaysFrom1601(int64_t year, int month, int64_t day) {
  // Subtracting the count for 1601-01-01 cancels whatever origin DaysFromCivil counts from.
  return dvr::DaysFromCivil(year, month, day) - dvr::DaysFromCivil(1601, 1, 1);
}

DateTimeStatus CombinedStatus(DateTimeStatus a, DateTimeStatus b) {
  // Null is tested before invalid, so a null operand wins even when the other one is invalid.
  if (a == DateTimeStatus::kNull || b == DateTimeStatus::kNull) return DateTimeStatus::kNull;
  if (a == DateTimeStatus::kInvalid || b == DateTimeStatus::kInvalid) return DateTimeStatus::kInvalid;
  return DateTimeStatus::kValid;
}

DateTimeValue Combine(const DateTimeValue& value, const DateTimeSpan& span, int sign) {
  const DateTimeStatus status = CombinedStatus(value.status, span.status);
  if (status != DateTimeStatus::kValid) return DateTimeValue{status, 0};
  // Widening span.ticks before applying the sign lets even the smallest 64-bit value be negated
  // without overflow.
  const Wide sum = Wide{value.ticks} + sign * Wide{span.ticks};
  if (!FitsTicks(sum)) return DateTimeValue{DateTimeStatus::kInvalid, 0};
  return DateTimeValue{DateTimeStatus::kValid, static_cast<int64_t>(sum)};
}

}  // namespace

bool TicksFromParts(const DateTimeParts& parts, int64_t& ticks) {
  if (parts.year < kMinYear || parts.year > kMaxYear || parts.month < 1 || parts.month > 12) return false;
  // Wide because the product with kTicksPerDay can pass 64 bits: year -29000 lies about 9.66e18
  // ticks before 1601, while int64_t ends near 9.22e18. FitsTicks then refuses it.
  const Wide days = DaysFrom1601(parts.year, parts.month, parts.day);
  const Wide total = days * kTicksPerDay + Wide{parts.hour} * 3600 * kTicksPerSecond +
                     Wide{parts.minute} * 60 * kTicksPerSecond + Wide{parts.second} * kTicksPerSecond +
                     Wide{parts.millisecond} * kTicksPerMillisecond + Wide{parts.microsecond} * kTicksPerMicrosecond +
                     NanosecondsToTicks(parts.nanosecond);
  if (!FitsTicks(total)) return false;
  // Written only after every check has passed, which is what leaves the caller's ticks alone on
  // failure.
  ticks = static_cast<int64_t>(total);
  return true;
}

DateTimeParts PartsFromTicks(int64_t ticks) {
  // Truncating division is corrected to a floor so that the time of day is never negative. Ticks
  // -1 first give day 0 and time -1, then day -1 and 863,999,999,999, the last tick of 1600-12-31.
  int64_t days = ticks / kTicksPerDay;
  int64_t timeOfDay = ticks % kTicksPerDay;
  if (timeOfDay < 0) {
    timeOfDay += kTicksPerDay;
    --days;
  }

  DateTimeParts parts;
  // Days since 1601 are moved back to DaysFromCivil's origin before the weekday is taken; the + 1
  // makes Sunday 1.
  parts.dayOfWeek = dvr::DayOfWeek(days + dvr::DaysFromCivil(1601, 1, 1)) + 1;

  // 1601 starts a 400-year cycle; walk down through the 100-, 4- and 1-year
  // cycles inside it (the last year of each cycle is the long one).
  const int64_t cycles400 = FloorDiv(days, kDaysPer400Years);
  // The floor above keeps rest within 0..146,096 for dates before 1601 too, so the steps below
  // need no sign handling.
  int64_t rest = days - cycles400 * kDaysPer400Years;
  // The cap keeps the long last year inside its cycle. For 2000-12-31 rest is 146,096, which
  // divides to 4 and is cut to 3. That leaves 36,524, then 24 four-year cycles and 1,460, which is
  // again cut from 4 to 3 years, giving year 2000 and day 366.
  const int64_t cycles100 = std::min<int64_t>(rest / kDaysPer100Years, 3);
  rest -= cycles100 * kDaysPer100Years;
  const int64_t cycles4 = rest / kDaysPer4Years;
  rest -= cycles4 * kDaysPer4Years;
  const int64_t years = std::min<int64_t>(rest / 365, 3);
  rest -= years * 365;
  const int64_t year = 1601 + 400 * cycles400 + 100 * cycles100 + 4 * cycles4 + years;

  parts.year = static_cast<int32_t>(year);
  parts.dayOfYear = static_cast<int32_t>(rest + 1);
  const int leapDay = dvr::IsLeapYear(year) ? 1 : 0;
  // Moves on while rest has reached the end of the month. Rest 59 stays in February in a leap year
  // (59 < 60) and becomes 29 February; in a common year it is 1 March.
  int month = 1;
  while (month < 12 && rest >= kDaysBeforeMonth[month] + (month >= 2 ? leapDay : 0)) ++month;
  // Here the test is month > 2, not >= 2, because the leap day precedes the start of March but not
  // that of February.
  const int monthStart = kDaysBeforeMonth[month - 1] + (month > 2 ? leapDay : 0);
  parts.month = month;
  parts.day = static_cast<int32_t>(rest - monthStart + 1);

  const int64_t seconds = timeOfDay / kTicksPerSecond;
  const int64_t fraction = timeOfDay % kTicksPerSecond;
  parts.hour = static_cast<int32_t>(seconds / 3600);
  parts.minute = static_cast<int32_t>(seconds / 60 % 60);
  parts.second = static_cast<int32_t>(seconds % 60);
  // Splits the fraction by decimal places: 1,234,567 ticks give 123 ms, 456 us and 700 ns.
  parts.millisecond = static_cast<int32_t>(fraction / kTicksPerMillisecond);
  parts.microsecond = static_cast<int32_t>(fraction / kTicksPerMicrosecond % 1000);
  parts.nanosecond = static_cast<int32_t>(fraction % kTicksPerMicrosecond * 100);
  return parts;
}

void DateTimeFromSystemTime(DateTimeValue& value, const SYSTEMTIME& time) {
  DateTimeParts parts;
  parts.year = time.wYear;
  parts.month = time.wMonth;
  parts.day = time.wDay;
  parts.hour = time.wHour;
  parts.minute = time.wMinute;
  parts.second = time.wSecond;
  parts.millisecond = time.wMilliseconds;
  // TicksFromParts writes value.ticks directly. An all-zero SYSTEMTIME comes out invalid because
  // month 0 is refused.
  value.status = TicksFromParts(parts, value.ticks) ? DateTimeStatus::kValid : DateTimeStatus::kInvalid;
}

bool DateTimeToSystemTime(const DateTimeValue& value, SYSTEMTIME& time) {
  if (value.status != DateTimeStatus::kValid) return false;
  const DateTimeParts parts = PartsFromTicks(value.ticks);
  // A year SYSTEMTIME cannot hold would come out as another year.
  if (parts.year < 0 || parts.year > 0xFFFF) return false;
  // Anything below a millisecond is dropped here, so a round trip through SYSTEMTIME can lose up
  // to 9,999 ticks.
  time = dvr::SystemTimeOf(parts.year, parts.month, parts.dayOfWeek - 1, parts.day, parts.hour, parts.minute,
                           parts.second, parts.millisecond);
  return true;
}

// Arguments may be negative or exceed their usual range, since they are simply summed: 1 day and
// -1 hour make 23 hours.
DateTimeSpan MakeSpan(int64_t days, int64_t hours, int64_t minutes, int64_t seconds, int64_t milliseconds,
                      int64_t microseconds, int64_t nanoseconds) {
  // Each product fits 128 bits comfortably; only the sum is checked.
  const Wide total = Wide{days} * kTicksPerDay + Wide{hours} * 3600 * kTicksPerSecond +
                     Wide{minutes} * 60 * kTicksPerSecond + Wide{seconds} * kTicksPerSecond +
                     Wide{milliseconds} * kTicksPerMillisecond + Wide{microseconds} * kTicksPerMicrosecond +
                     NanosecondsToTicks(nanoseconds);
  if (!FitsTicks(total)) return DateTimeSpan{DateTimeStatus::kInvalid, 0};
  return DateTimeSpan{DateTimeStatus::kValid, static_cast<int64_t>(total)};
}

DateTimeValue AddSpan(const DateTimeValue& value, const DateTimeSpan& span) { return Combine(value, span, 1); }

DateTimeValue SubtractSpan(const DateTimeValue& value, const DateTimeSpan& span) { return Combine(value, span, -1); }

}  // namespace onwatch
