// Reading, writing and differencing device times.
#include "engine/src/util/device_time.h"

#include <charconv>
#include <cstdio>

namespace dvrengine {

namespace {

// Reads exactly digits characters as a number at text[pos].
bool Digits(std::string_view text, size_t pos, size_t digits, int& value) {
  if (pos + digits > text.size()) return false;
  auto [end, error] = std::from_chars(text.data() + pos, text.data() + pos + digits, value);
  // The number must fill the whole width: "1:" read as two characters stops after the 1 and fails.
  return error == std::errc() && end == text.data() + pos + digits;
}

// Days since 1970-01-01, negative before it. Years are counted from March, so that the leap day
// comes last: 1970-01-01 becomes year 1969, day 306, and the result is 584388 + 135080 - 719468 =
// 0.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  // Division cuts toward zero; the shift by 399 makes it round down for negative years.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days before the month, counted from March as 0: April gives (153 * 1 + 2) / 5 = 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of DaysFromCivil: the civil date of a day count since 1970-01-01.
void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing, so that the last day of a 400-year cycle, 146096,
  // still gives year 399 and not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts from March as 0, so 10 and 11 are January and February, which belong to the next
  // civil year below.
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
}

// 0 = Sunday; 1970-01-01 was a Thursday.
int WeekdayOfDays(long long days) { return static_cast<int>(((days % 7) + 11) % 7); }

}  // namespace

std::optional<SYSTEMTIME> ParseDeviceTime(std::string_view text) {
  int year, month, day, hour, minute, second, millis = 0;
  // The order matters: the length is checked before text[4] and the later separators are read.
  if (!Digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !Digits(text, 5, 2, month) ||
      text[7] != '-' || !Digits(text, 8, 2, day) || text[10] != ' ' || !Digits(text, 11, 2, hour) ||
      text[13] != ':' || !Digits(text, 14, 2, minute) || text[16] != ':' || !Digits(text, 17, 2, second)) {
    return std::nullopt;
  }
  if (text.size() > 19) {
    // With anything after the seconds, a point and three digits are required; without it millis
    // stays 0.
    if (text[19] != '.' || !Digits(text, 20, 3, millis)) return std::nullopt;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  time.wDayOfWeek = static_cast<WORD>(DayOfWeek(year, month, day));
  time.wHour = static_cast<WORD>(hour);
  time.wMinute = static_cast<WORD>(minute);
  time.wSecond = static_cast<WORD>(second);
  time.wMilliseconds = static_cast<WORD>(millis);
  return time;
}

std::string FormatDeviceTime(const SYSTEMTIME& t) {
  char text[32];
  // The remainders hold each field to its width, so the text is 23 characters and fits the buffer.
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear % 10000u, t.wMonth % 100u,
                t.wDay % 100u, t.wHour % 100u, t.wMinute % 100u, t.wSecond % 100u, t.wMilliseconds % 1000u);
  return text;
}

long long DeviceTimeMs(const SYSTEMTIME& t) {
  const long long days = DaysFromCivil(t.wYear, t.wMonth, t.wDay);
  // No time zone is applied, and wDayOfWeek is not used. 1970-01-02 00:01:00.005 gives 1441 *
  // 60000 + 5 = 86460005.
  return ((days * 24 + t.wHour) * 60 + t.wMinute) * 60000LL + t.wSecond * 1000LL + t.wMilliseconds;
}

SYSTEMTIME SystemTimeOfMs(long long ms) {
  long long days = ms / 86400000;
  long long rest = ms % 86400000;
  // Times before 1970 leave a negative remainder, so a day is borrowed: -1 becomes day -1 with
  // 86399999 ms, 1969-12-31 23:59:59.999.
  if (rest < 0) {
    rest += 86400000;
    --days;
  }
  long long year = 0;
  unsigned month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  t.wDayOfWeek = static_cast<WORD>(WeekdayOfDays(days));
  t.wHour = static_cast<WORD>(rest / 3600000);
  t.wMinute = static_cast<WORD>(rest / 60000 % 60);
  t.wSecond = static_cast<WORD>(rest / 1000 % 60);
  t.wMilliseconds = static_cast<WORD>(rest % 1000);
  return t;
}

bool IsValidDeviceTime(const SYSTEMTIME& t) {
  // Years up to 9999 are those FormatDeviceTime writes unchanged. The weekday is not checked.
  return t.wYear >= 1 && t.wYear <= 9999 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 && t.wDay <= 31 &&
         t.wHour <= 23 && t.wMinute <= 59 && t.wSecond <= 59 && t.wMilliseconds <= 999;
}

int DayOfWeek(int year, int month, int day) {
  // Day 0 gives 11 % 7 = 4, Thursday; adding 11 also keeps the remainder of days before 1970 from
  // going negative.
  const long long days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return WeekdayOfDays(days);
}

}  // namespace dvrengine
