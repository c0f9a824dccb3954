// Date-time checks, the stopwatch and the space trimmer.
#include "common/date_time.h"

#include "common/calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace dvr::testing {
namespace {

TEST(DateTimeTest, ValidRanges) {
  struct Case {
    int year, month, day, hour, minute, second;
    int valid;
  };
  const Case cases[] = {
      {2008, 2, 31, 23, 59, 59, 1},  // no check of the day against the month
      {0, 1, 1, 0, 0, 0, 1},        {9999, 12, 31, 23, 59, 59, 1}, {2011, 4, 17, 9, 5, 60, 0},
      {2011, 0, 17, 9, 5, 30, 0},   {10000, 4, 17, 9, 5, 30, 0},   {2011, 13, 17, 9, 5, 30, 0},
      {2011, 4, 0, 9, 5, 30, 0},    {2011, 4, 32, 9, 5, 30, 0},    {2011, 4, 17, 24, 5, 30, 0},
      {2011, 4, 17, 9, 60, 30, 0},  {-1, 4, 17, 9, 5, 30, 0},      {2011, 4, 17, -1, 5, 30, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second), c.valid)
        << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":" << c.second;
  }
  // Day of week and milliseconds are not looked at.
  EXPECT_EQ(IsValidSystemTime(SYSTEMTIME{2011, 4, 9, 17, 9, 5, 30, 5000}), 1);
  EXPECT_EQ(IsValidSystemTime(SYSTEMTIME{2011, 4, 0, 17, 24, 5, 30, 0}), 0);
}

TEST(DateTimeTest, CompareOrdersYearToSecond) {
  const SYSTEMTIME base{2011, 4, 0, 17, 9, 5, 30, 0};
  EXPECT_EQ(CompareDateTime(base, base), 0);
  // Only milliseconds and day of week differ.
  EXPECT_EQ(CompareDateTime(base, SYSTEMTIME{2011, 4, 6, 17, 9, 5, 30, 999}), 0);
  // One field later at a time; a later field never outweighs an earlier one.
  const SYSTEMTIME later[] = {{2012, 1, 0, 1, 0, 0, 0, 0}, {2011, 5, 0, 1, 0, 0, 0, 0}, {2011, 4, 0, 18, 0, 0, 0, 0},
                              {2011, 4, 0, 17, 10, 0, 0, 0}, {2011, 4, 0, 17, 9, 6, 0, 0}, {2011, 4, 0, 17, 9, 5, 31, 0}};
  for (const SYSTEMTIME& t : later) {
    EXPECT_EQ(CompareDateTime(t, base), 1);
    EXPECT_EQ(CompareDateTime(base, t), -1);
  }
  // Fields compare as unsigned 16-bit numbers.
  EXPECT_EQ(CompareDateTime(SYSTEMTIME{0xFFFF, 1, 0, 1, 0, 0, 0, 0}, base), 1);
}

TEST(StopwatchTest, MarksAndReadsInEachUnit) {
  uint64_t mark = 0;
  EXPECT_EQ(ElapsedTime(&mark, 1, kSeconds), 1);
  EXPECT_NE(mark, 0u);
  EXPECT_EQ(ElapsedTime(&mark, 0, kSeconds), 0);
  EXPECT_EQ(ElapsedTime(&mark, 0, kMilliseconds), 0);

  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const int64_t ms = ElapsedTime(&mark, 0, kMilliseconds);
  const int64_t us = ElapsedTime(&mark, 0, kMicroseconds);
  const int64_t otherUnit = ElapsedTime(&mark, 0, 5);
  EXPECT_GE(ms, 30);
  EXPECT_LT(ms, 5000);
  EXPECT_GE(us, ms * 1000);
  // Any unit but seconds and milliseconds is microseconds.
  EXPECT_GE(otherUnit, us);
  EXPECT_LT(otherUnit, us + 1'000'000);
}

TEST(StopwatchTest, MarkInTheFutureGivesAPositiveTime) {
  uint64_t mark = 0;
  ElapsedTime(&mark, 1, kSeconds);
  mark += 3'000'000'000;  // three seconds ahead of now on the counter
  const int64_t ms = ElapsedTime(&mark, 0, kMilliseconds);
  EXPECT_GT(ms, 2000);
  EXPECT_LE(ms, 3000);
  EXPECT_EQ(ElapsedTime(nullptr, 0, kSeconds), 0);
  EXPECT_EQ(ElapsedTime(nullptr, 1, kSeconds), 0);
}

TEST(TrimSpacesTest, RemovesLeadingAndTrailingSpacesOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"  ab  ", "ab"}, {"ab ", "ab"}, {" x", "x"}, {"    ", ""},   {"", ""},
      {"a b", "a b"},   {" a  b ", "a  b"}, {"\tab\n", "\tab\n"}, {" \tab\t ", "\tab\t"}};
  for (const auto& [input, expected] : cases) {
    std::string text = input;
    TrimSpaces(text.data());
    EXPECT_EQ(std::string(text.c_str()), expected) << "[" << input << "]";
  }
  TrimSpaces(nullptr);
}

TEST(CalendarTest, DayNumbersCountEveryDayOnceAcrossLeapRulesAndYearZero) {
  // Walks day by day from 401 BC (astronomical -400) to AD 2400 with month
  // lengths of its own: each date's number is one more than the previous one.
  constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int64_t expected = DaysFromCivil(-400, 1, 1);
  for (int64_t year = -400; year <= 2400; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const int length = kDaysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
      for (int day = 1; day <= length; ++day, ++expected) {
        ASSERT_EQ(DaysFromCivil(year, month, day), expected) << year << "-" << month << "-" << day;
      }
    }
  }
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(DaysFromCivil(1601, 1, 1), -134774);
  EXPECT_EQ(DaysFromCivil(2000, 3, 1), 11017);
  // Days outside their month count on.
  EXPECT_EQ(DaysFromCivil(2008, 2, 31), DaysFromCivil(2008, 3, 2));
  EXPECT_EQ(DaysFromCivil(2008, 3, 0), DaysFromCivil(2008, 2, 29));
}

TEST(CalendarTest, DaysOfTheWeekAndBrokenDownTimes) {
  EXPECT_EQ(DayOfWeek(0), 4);                               // 1970-01-01, a Thursday
  EXPECT_EQ(DayOfWeek(DaysFromCivil(2011, 4, 17)), 0);      // a Sunday
  EXPECT_EQ(DayOfWeek(DaysFromCivil(1601, 1, 1)), 1);       // a Monday
  EXPECT_EQ(DayOfWeek(DaysFromCivil(0, 3, 1)), 3);          // a Wednesday, before day 0
  std::tm fields{};
  fields.tm_year = 111;
  fields.tm_mon = 3;
  fields.tm_mday = 17;
  fields.tm_wday = 0;
  fields.tm_hour = 9;
  fields.tm_min = 5;
  fields.tm_sec = 30;
  const SYSTEMTIME time = SystemTimeFromTm(fields);
  EXPECT_EQ(CompareDateTime(time, SYSTEMTIME{2011, 4, 0, 17, 9, 5, 30, 0}), 0);
  EXPECT_EQ(time.wDayOfWeek, 0);
  EXPECT_EQ(time.wMilliseconds, 0);
}

}  // namespace
}  // namespace dvr::testing
