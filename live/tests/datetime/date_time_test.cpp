// The live date-time value against Python's calendar and strftime (the table
// date_oracle.py writes at build time), plus the arithmetic and formatting
// rules that the table does not show.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "live/src/datetime/date_time_value.h"
#include "live/src/datetime/format_date_time.h"

namespace onwatch::testing {
namespace {

// Checks the conversion between calendar parts and 64-bit ticks of 100 nanoseconds, the span
// arithmetic on those ticks, and the formatting of the result as text. The first test walks a
// generated table whose rows fill OracleRow by position, so the order of its fields must match
// what the generator writes. Parts, At and Valid build the inputs: At goes through TicksFromParts,
// while Valid wraps a raw tick count. Format runs FormatDateTime on a buffer of a chosen size. The
// later tests cover carrying, range limits, failure values and buffer limits by hand-picked cases.
struct OracleRow {
  int year, month, day, hour, minute, second, millisecond, microsecond, nanosecond;
  long long ticks;
  int dayOfWeek, dayOfYear;
  const char* format;
  const char* formatted;
  const char* subSecondFormatted;
  const char* subSecondFormat;
};

constexpr OracleRow kOracle[] = {
#include "date_oracle_table.inc"
};

// Leaves dayOfWeek and dayOfYear unset, as they are results of PartsFromTicks and not inputs here.
DateTimeParts Parts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0,
                    int us = 0, int ns = 0) {
  DateTimeParts p;
  p.year = year;
  p.month = month;
  p.day = day;
  p.hour = hour;
  p.minute = minute;
  p.second = second;
  p.millisecond = ms;
  p.microsecond = us;
  p.nanosecond = ns;
  return p;
}

DateTimeValue Valid(int64_t ticks) { return DateTimeValue{DateTimeStatus::kValid, ticks}; }

// Uses EXPECT because the ASSERT macros of GoogleTest need a function that returns void. If the
// conversion fails, the failure is recorded and the test goes on with whatever ticks holds.
DateTimeValue At(const DateTimeParts& parts) {
  DateTimeValue value{DateTimeStatus::kValid, 0};
  EXPECT_TRUE(TicksFromParts(parts, value.ticks));
  return value;
}

// The size counts the terminating zero. The returned pointer must be the caller's own buffer, so a
// null result already fails here; tests that expect null call FormatDateTime directly.
std::string Format(const DateTimeValue& value, const std::string& format, size_t size = 128) {
  std::vector<char> buffer(size, 'X');
  const char* result = FormatDateTime(value, buffer, format);
  EXPECT_EQ(result, buffer.data());
  return result ? std::string(result) : std::string("<null>");
}

TEST(DateTimeOracle, TicksDayOfWeekDayOfYearAndTextMatchPython) {
  for (const OracleRow& row : kOracle) {
    SCOPED_TRACE(std::to_string(row.year) + "-" + std::to_string(row.month) + "-" + std::to_string(row.day));
    // An arbitrary start value, so that a conversion which returns true without writing would show
    // up.
    int64_t ticks = 12345;
    ASSERT_TRUE(TicksFromParts(Parts(row.year, row.month, row.day, row.hour, row.minute, row.second,
                                     row.millisecond, row.microsecond, row.nanosecond),
                               ticks));
    EXPECT_EQ(ticks, row.ticks);

    // Starts from the table's ticks, not from the ones just computed, so an error in one direction
    // cannot cancel out an error in the other.
    const DateTimeParts back = PartsFromTicks(row.ticks);
    EXPECT_EQ(back.year, row.year);
    EXPECT_EQ(back.month, row.month);
    EXPECT_EQ(back.day, row.day);
    EXPECT_EQ(back.hour, row.hour);
    EXPECT_EQ(back.minute, row.minute);
    EXPECT_EQ(back.second, row.second);
    EXPECT_EQ(back.millisecond, row.millisecond);
    EXPECT_EQ(back.microsecond, row.microsecond);
    EXPECT_EQ(back.nanosecond, row.nanosecond);
    EXPECT_EQ(back.dayOfWeek, row.dayOfWeek);
    EXPECT_EQ(back.dayOfYear, row.dayOfYear);

    EXPECT_EQ(Format(Valid(row.ticks), row.format, 256), row.formatted);
    EXPECT_EQ(Format(Valid(row.ticks), row.subSecondFormat), row.subSecondFormatted);
  }
}

TEST(DateTimeOracle, EveryDayOfFourHundredYearsRoundTrips) {
  // One whole calendar cycle, day by day, across year 0.
  int64_t previous = 0;
  bool first = true;
  // 400 Gregorian years have 146097 days. The loop covers one such cycle plus 200 days, 146297 in
  // all, and every day number in it is negative.
  for (int64_t day = -146097 * 4 - 200; day < -146097 * 3; ++day) {
    const DateTimeParts parts = PartsFromTicks(day * kTicksPerDay);
    int64_t ticks = 0;
    ASSERT_TRUE(TicksFromParts(parts, ticks));
    ASSERT_EQ(ticks, day * kTicksPerDay) << parts.year << "-" << parts.month << "-" << parts.day;
    // The first day has no predecessor to compare with.
    if (!first) {
      ASSERT_EQ(ticks - previous, kTicksPerDay);
    }
    previous = ticks;
    first = false;
  }
}

TEST(DateTimeValueTest, DayOutsideTheMonthCarriesOver) {
  // 1900 is not a leap year: 29 February is 1 March.
  EXPECT_EQ(At(Parts(1900, 2, 29)).ticks, At(Parts(1900, 3, 1)).ticks);
  // Day 0 is the last day of the month before, here 29 February of a leap year.
  EXPECT_EQ(At(Parts(2008, 3, 0)).ticks, At(Parts(2008, 2, 29)).ticks);
  // 61 seconds make 1 minute 1 second, 61 + 1 minutes make 1 hour 2 minutes, and 25 + 1 hours make
  // 1 day 2 hours: 02:02:01 on the next day.
  EXPECT_EQ(At(Parts(2008, 1, 1, 25, 61, 61)).ticks, At(Parts(2008, 1, 2, 2, 2, 1)).ticks);
  const DateTimeParts leap = PartsFromTicks(At(Parts(2008, 2, 29)).ticks);
  EXPECT_EQ(leap.month, 2);
  EXPECT_EQ(leap.day, 29);
}

TEST(DateTimeValueTest, OutOfRangeYearsAndMonthsFailAndLeaveTicks) {
  struct Case {
    DateTimeParts parts;
    const char* why;
  };
  // Two kinds of limit are tested. Years and months are refused by their own range, while the last
  // three cases pass that check and fail because the ticks do not fit in 64 bits. For example,
  // 2,000,000,000 hours of 36,000,000,000 ticks are about 7.2e19, beyond the maximum of about
  // 9.2e18.
  const Case cases[] = {
      {Parts(29001, 1, 1), "year above 29000"},
      {Parts(-29001, 1, 1), "year below -29000"},
      {Parts(2008, 0, 1), "month 0"},
      {Parts(2008, 13, 1), "month 13"},
      {Parts(-29000, 1, 1), "before the first tick"},
      {Parts(29000, 12, 31, 2'000'000'000), "past the last tick"},
      {Parts(2008, 1, 2'000'000'000), "a day count past the last tick"},
  };
  for (const Case& c : cases) {
    // Callers may rely on the output being left alone on failure, so it must still be 777.
    int64_t ticks = 777;
    EXPECT_FALSE(TicksFromParts(c.parts, ticks)) << c.why;
    EXPECT_EQ(ticks, 777) << c.why;
  }
}

TEST(DateTimeValueTest, ExtremeTicksBreakDown) {
  // For -1, the tick just before zero, division must round down. Rounding toward zero would give
  // negative time parts or the wrong day.
  for (int64_t ticks : {INT64_MIN, INT64_MIN + 1, int64_t{-1}}) {
    const DateTimeParts parts = PartsFromTicks(ticks);
    int64_t back = 0;
    ASSERT_TRUE(TicksFromParts(parts, back)) << ticks;
    EXPECT_EQ(back, ticks);
  }
  EXPECT_EQ(PartsFromTicks(INT64_MIN).year, -27627);
  // The last ticks lie beyond year 29000: they break down, but do not convert back.
  const DateTimeParts last = PartsFromTicks(INT64_MAX);
  EXPECT_EQ(last.year, 30828);
  int64_t back = 0;
  EXPECT_FALSE(TicksFromParts(last, back));
}

TEST(DateTimeValueTest, SystemTimeRoundTrip) {
  // The third field is the day of the week. The 6 given here is wrong for this date, and the 5
  // read back below shows that it is worked out from the ticks.
  const SYSTEMTIME in{2008, 2, 6, 29, 23, 58, 57, 321};  // day of week is not read
  DateTimeValue value;
  DateTimeFromSystemTime(value, in);
  ASSERT_EQ(value.status, DateTimeStatus::kValid);
  SYSTEMTIME out{};
  ASSERT_TRUE(DateTimeToSystemTime(value, out));
  EXPECT_EQ(out.wYear, 2008);
  EXPECT_EQ(out.wMonth, 2);
  EXPECT_EQ(out.wDay, 29);
  EXPECT_EQ(out.wDayOfWeek, 5);  // a Friday
  EXPECT_EQ(out.wHour, 23);
  EXPECT_EQ(out.wMinute, 58);
  EXPECT_EQ(out.wSecond, 57);
  EXPECT_EQ(out.wMilliseconds, 321);

  // On a failed conversion the status changes but the old ticks stay, so callers must look at the
  // status first.
  DateTimeValue bad{DateTimeStatus::kValid, 42};
  DateTimeFromSystemTime(bad, SYSTEMTIME{2008, 13, 0, 1, 0, 0, 0, 0});
  EXPECT_EQ(bad.status, DateTimeStatus::kInvalid);
  EXPECT_EQ(bad.ticks, 42);
  EXPECT_FALSE(DateTimeToSystemTime(bad, out));
  EXPECT_FALSE(DateTimeToSystemTime(At(Parts(-5, 1, 1)), out)) << "a year SYSTEMTIME cannot hold";
}

// A tick is 100 nanoseconds: 949 is 9.49 ticks and gives 9, 950 is 9.5 and gives 10, and -950
// gives -10, not -9.
TEST(DateTimeSpanTest, MakeSpanRoundsNanosecondsHalfAwayFromZero) {
  EXPECT_EQ(MakeSpan(0, 0, 0, 0, 0, 0, 949).ticks, 9);
  EXPECT_EQ(MakeSpan(0, 0, 0, 0, 0, 0, 950).ticks, 10);
  EXPECT_EQ(MakeSpan(0, 0, 0, 0, 0, 0, 50).ticks, 1);
  EXPECT_EQ(MakeSpan(0, 0, 0, 0, 0, 0, -950).ticks, -10);
  // The arguments run from days down to nanoseconds. A millisecond is 10,000 ticks, a microsecond
  // 10, and 700 nanoseconds are 7.
  EXPECT_EQ(MakeSpan(1, 2, 3, 4, 5, 6, 700).ticks,
            ((((1LL * 24 + 2) * 60 + 3) * 60 + 4) * 1000 + 5) * 10'000 + 6 * 10 + 7);
  EXPECT_EQ(MakeSpan(0, 0, 0, 0, 0, 0, 0).status, DateTimeStatus::kValid);
  // A span too large for 64 bits is reported by its status and must not wrap around.
  EXPECT_EQ(MakeSpan(INT64_MAX, 0, 0, 0, 0, 0, 0).status, DateTimeStatus::kInvalid);
}

TEST(DateTimeSpanTest, AddAndSubtract) {
  const DateTimeValue start = At(Parts(2008, 9, 1, 20, 0, 0));
  const DateTimeValue later = AddSpan(start, MakeSpan(0, 5, 30, 0, 0, 0, 0));
  ASSERT_EQ(later.status, DateTimeStatus::kValid);
  EXPECT_EQ(later.ticks, At(Parts(2008, 9, 2, 1, 30, 0)).ticks);
  EXPECT_EQ(SubtractSpan(later, MakeSpan(0, 5, 30, 0, 0, 0, 0)).ticks, start.ticks);
  // 100 nanoseconds are a single tick, the smallest step past either end of the range.
  EXPECT_EQ(AddSpan(Valid(INT64_MAX), MakeSpan(0, 0, 0, 0, 0, 0, 100)).status, DateTimeStatus::kInvalid);
  EXPECT_EQ(SubtractSpan(Valid(INT64_MIN), MakeSpan(0, 0, 0, 0, 0, 0, 100)).status, DateTimeStatus::kInvalid);
}

TEST(DateTimeSpanTest, StatusPropagates) {
  using S = DateTimeStatus;
  struct Case {
    S value, span, expected;
  };
  // Null outranks invalid, and invalid outranks valid, whichever side it comes from.
  const Case cases[] = {
      {S::kValid, S::kValid, S::kValid},       {S::kValid, S::kInvalid, S::kInvalid},
      {S::kInvalid, S::kValid, S::kInvalid},   {S::kNull, S::kValid, S::kNull},
      {S::kValid, S::kNull, S::kNull},         {S::kNull, S::kInvalid, S::kNull},
      {S::kInvalid, S::kNull, S::kNull},
  };
  for (const Case& c : cases) {
    const DateTimeValue value{c.value, 100};
    const DateTimeSpan span{c.span, 5};
    const DateTimeValue sum = AddSpan(value, span);
    const DateTimeValue difference = SubtractSpan(value, span);
    EXPECT_EQ(sum.status, c.expected);
    EXPECT_EQ(difference.status, c.expected);
    const bool valid = c.expected == S::kValid;
    // A result that is not valid carries 0 ticks, never a partial sum. Otherwise 100 and 5 give
    // 105 and 95.
    EXPECT_EQ(sum.ticks, valid ? 105 : 0);
    EXPECT_EQ(difference.ticks, valid ? 95 : 0);
  }
}

TEST(FormatDateTimeTest, SubSecondCodes) {
  const DateTimeValue t = At(Parts(2008, 9, 1, 12, 34, 56, 7, 8, 900));
  // Plain codes are padded to three digits; the # form drops the leading zeros.
  EXPECT_EQ(Format(t, "%H:%M:%S.%s"), "12:34:56.007");
  EXPECT_EQ(Format(t, "%H:%M:%S.%#s"), "12:34:56.7");
  EXPECT_EQ(Format(t, "%u/%#u %n/%#n"), "008/8 900/900");
  EXPECT_EQ(Format(t, "%s %s %s"), "007 007 007") << "every occurrence";
  // Percent pairs are consumed from left to right. In "%%%s" the first two signs form a literal
  // percent and the third starts the code, while in "%%s" the s is plain text.
  EXPECT_EQ(Format(t, "100%%s %%%s"), "100%s %007") << "a literal percent sign is not a code";
}

TEST(FormatDateTimeTest, ACodeThatDoesNotFitIsLeftToStrftime) {
  const DateTimeValue t = At(Parts(2008, 9, 1, 0, 0, 0, 7, 0, 500));
  // "%n" would become "500": no room in 3 bytes, so strftime reads it (a new line).
  EXPECT_EQ(Format(t, "%n", 3), "\n");
  // Three digits and the terminating zero just fit.
  EXPECT_EQ(Format(t, "%n", 4), "500");
  // Room is given in order: milliseconds first, then nanoseconds.
  EXPECT_EQ(Format(t, "%s%n", 6), "007\n");
  // With the milliseconds in place the text is "007%n", which needs 6 bytes with its end.
  // Replacing %n by 500 makes it one longer, so 7 bytes are the least that hold both.
  EXPECT_EQ(Format(t, "%s%n", 7), "007500");
}

TEST(FormatDateTimeTest, NullInvalidAndTooSmall) {
  std::array<char, 8> buffer;
  buffer.fill('X');
  // A null value gives no text at all, unlike an invalid one, which gives a message.
  EXPECT_EQ(FormatDateTime(DateTimeValue{DateTimeStatus::kNull, 0}, buffer, "%Y"), nullptr);
  EXPECT_EQ(FormatDateTime(Valid(0), std::span<char>(), "%Y"), nullptr);
  EXPECT_EQ(FormatDateTime(Valid(0), std::span<char>(buffer.data(), 0), "%Y"), nullptr);
  // The length is passed explicitly because a buffer nobody wrote to has no terminating zero.
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), "XXXXXXXX") << "untouched";

  EXPECT_EQ(Format(DateTimeValue{DateTimeStatus::kInvalid, 0}, "%Y"), "Invalid datetime");
  // The message is cut to the buffer: seven letters and the terminating zero fill all 8 bytes.
  EXPECT_EQ(Format(DateTimeValue{DateTimeStatus::kInvalid, 0}, "%Y", 8), "Invalid");
  EXPECT_EQ(Format(Valid(0), "%Y", 1), "");
}

TEST(FormatDateTimeTest, TextThatWouldOverflowNeverPassesTheBuffer) {
  const DateTimeValue t = At(Parts(2008, 9, 1, 12, 34, 56, 7));
  std::string longFormat;
  // Each piece is 10 characters, so the format alone is 3000 long, more than every size below
  // except 4000.
  for (int i = 0; i < 300; ++i) longFormat += "%A %s %#n ";
  for (size_t size : {size_t{2}, size_t{16}, size_t{64}, size_t{300}, size_t{4000}}) {
    // The 16 extra bytes are a guard zone. The span passed on ends before them, so any change
    // there is a write past the end.
    std::vector<char> buffer(size + 16, 'X');
    ASSERT_NE(FormatDateTime(t, std::span<char>(buffer.data(), size), longFormat), nullptr);
    EXPECT_LT(std::strlen(buffer.data()), size);
    for (size_t i = size; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 'X') << "byte " << i << " of " << size;
  }
  // What strftime cannot fit is an empty text.
  EXPECT_EQ(Format(t, "%A %A %A", 10), "");
}

}  // namespace
}  // namespace onwatch::testing
