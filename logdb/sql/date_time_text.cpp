#include "sql/date_time_text.h"

#include <cstdio>

#include "common/date_time.h"

namespace ledgerly {
namespace {

// Reads 1..maxDigits decimal digits at text[pos]; advances pos.
std::optional<int> ReadNumber(std::string_view text, size_t& pos, size_t maxDigits) {
  size_t start = pos;
  int value = 0;
  while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  if (pos == start) return std::nullopt;
  return value;
}

bool Expect(std::string_view text, size_t& pos, char c) {
  if (pos < text.size() && text[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

void SkipSpaces(std::string_view text, size_t& pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
}

// Days since 1970-01-01 of a proleptic Gregorian date; months and days out of
// their usual range roll over, as the day of week of 2008-02-31 is that of
// 2008-03-02.
long DaysFromCivil(long year, long month, long day) {
  year -= month <= 2;
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yearOfEra = year - era * 400;
  const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

std::optional<DateTime> ParseDateTimeText(std::string_view text) {
  size_t pos = 0;
  SkipSpaces(text, pos);
  DateTime value;
  std::optional<int> year = ReadNumber(text, pos, 4);
  if (!year || !Expect(text, pos, '-')) return std::nullopt;
  std::optional<int> month = ReadNumber(text, pos, 2);
  if (!month || !Expect(text, pos, '-')) return std::nullopt;
  std::optional<int> day = ReadNumber(text, pos, 2);
  if (!day) return std::nullopt;
  value.year = *year;
  value.month = *month;
  value.day = *day;

  const size_t afterDate = pos;
  SkipSpaces(text, pos);
  if (pos > afterDate && pos < text.size()) {
    std::optional<int> hour = ReadNumber(text, pos, 2);
    if (!hour || !Expect(text, pos, ':')) return std::nullopt;
    std::optional<int> minute = ReadNumber(text, pos, 2);
    if (!minute) return std::nullopt;
    value.hour = *hour;
    value.minute = *minute;
    if (Expect(text, pos, ':')) {
      std::optional<int> second = ReadNumber(text, pos, 2);
      if (!second) return std::nullopt;
      value.second = *second;
    }
    SkipSpaces(text, pos);
  }
  if (pos != text.size()) return std::nullopt;
  if (!dvr::IsValidDateTime(value.year, value.month, value.day, value.hour, value.minute, value.second)) {
    return std::nullopt;
  }
  return value;
}

CanonicalDateTimeText FormatCanonical(const DateTime& value) {
  CanonicalDateTimeText text{};
  std::snprintf(text.data(), text.size(), "%04d-%02d-%02d %02d:%02d:%02d", value.year, value.month, value.day,
                value.hour, value.minute, value.second);
  return text;
}

std::optional<DateTime> FromSystemTime(const SYSTEMTIME& time) {
  if (!dvr::IsValidSystemTime(time)) return std::nullopt;
  return DateTime{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
}

SYSTEMTIME ToSystemTime(const DateTime& value) {
  const long days = DaysFromCivil(value.year, value.month, value.day);
  // 1970-01-01 was a Thursday (day 4, Sunday being 0).
  const long dayOfWeek = ((days % 7) + 7 + 4) % 7;
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(value.year);
  time.wMonth = static_cast<WORD>(value.month);
  time.wDayOfWeek = static_cast<WORD>(dayOfWeek);
  time.wDay = static_cast<WORD>(value.day);
  time.wHour = static_cast<WORD>(value.hour);
  time.wMinute = static_cast<WORD>(value.minute);
  time.wSecond = static_cast<WORD>(value.second);
  return time;
}

}  // namespace ledgerly
