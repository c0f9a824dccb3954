/*
 * Converts between civil times and milliseconds since 1970, and derives the device's time from the
 * host's. DeviceClock stores only an offset, added to the host's clock at each reading, so a clock
 * once set keeps running. MillisecondsOf checks its input; TimeOf also takes counts before 1970.
 */
#include "sim/src/device/device_clock.h"

#include <chrono>
#include <cstdio>

namespace dvrsim {

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March, so that the leap day falls at a year's end and month lengths
  // follow one formula. 2000-03-01 gives era 5 and day 0 of it, so 5 * 146097 - 719468 = 11017.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int64_t HostMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::optional<int64_t> MillisecondsOf(const DeviceTime& t) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (t.year < 1970 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 || t.hour < 0 || t.hour > 23 ||
      t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59 || t.millisecond < 0 || t.millisecond > 999) {
    return std::nullopt;
  }
  // Indexing by month relies on the range check above; the day's upper limit has to wait for the
  // month's length.
  const int days = kDays[t.month - 1] + (t.month == 2 && IsLeap(t.year) ? 1 : 0);
  if (t.day > days) return std::nullopt;
  const int64_t seconds = DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
  return seconds * 1000 + t.millisecond;
}

DeviceTime TimeOf(int64_t milliseconds) {
  int64_t seconds = milliseconds / 1000;
  int ms = static_cast<int>(milliseconds % 1000);
  // Division truncates towards zero, so times before 1970 need a borrow here and again for the
  // days: -1 becomes second -1 with 999 ms, then 1969-12-31 23:59:59.999.
  if (ms < 0) {
    ms += 1000;
    --seconds;
  }
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Civil date from days since 1970-01-01.
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  DeviceTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest % 3600 / 60);
  t.second = static_cast<int>(rest % 60);
  t.millisecond = ms;
  // The remainder can be as low as -6, so 11 is added to keep it positive; day 0 gives 11 % 7 = 4.
  t.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  return t;
}

std::string StampText(const DeviceTime& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  return text;
}

std::string SlashText(const DeviceTime& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

int64_t DeviceClock::NowMilliseconds() const { return HostMilliseconds() + offset_; }

void DeviceClock::Set(int64_t milliseconds) { offset_ = milliseconds - HostMilliseconds(); }

// Replaces the whole offset, so a time given to Set earlier is dropped.
void DeviceClock::SyncToServer(int gmtOffsetMinutes) { offset_ = int64_t{gmtOffsetMinutes} * 60000; }

}  // namespace dvrsim
