// Clocks: SYSTEMTIME readings agree with the C library's clock, in UTC and in
// the local zone, down to the day of week and the millisecond.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "dvr/platform.h"

namespace dvrplatform::testing {
namespace {

using namespace std::chrono_literals;

time_t SecondsOf(const SYSTEMTIME& t) {
  tm fields{};
  fields.tm_year = t.wYear - 1900;
  fields.tm_mon = t.wMonth - 1;
  fields.tm_mday = t.wDay;
  fields.tm_hour = t.wHour;
  fields.tm_min = t.wMinute;
  fields.tm_sec = t.wSecond;
  return timegm(&fields);
}

int64_t MillisecondsOf(const SYSTEMTIME& t) {
  return static_cast<int64_t>(SecondsOf(t)) * 1000 + t.wMilliseconds;
}

// Sets TZ for one test and puts the old value back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (saved_.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", saved_.c_str(), 1);
    }
    tzset();
  }

 private:
  std::string saved_;
};

// The exact wall clock. time() reads a coarser copy of it that can lag by a
// few milliseconds, and so fall a second behind just after a second turns.
time_t WallClockSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

TEST(Clocks, SystemTimeIsUtcWithDayOfWeekAndMilliseconds) {
  time_t before = WallClockSeconds();
  SYSTEMTIME now{};
  GetSystemTime(&now);
  time_t after = WallClockSeconds();

  time_t seconds = SecondsOf(now);
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);
  tm fields{};
  gmtime_r(&seconds, &fields);
  EXPECT_EQ(now.wDayOfWeek, fields.tm_wday);
  EXPECT_LT(now.wMilliseconds, 1000);

  std::this_thread::sleep_for(40ms);
  SYSTEMTIME later{};
  GetSystemTime(&later);
  int64_t elapsed = MillisecondsOf(later) - MillisecondsOf(now);
  EXPECT_GE(elapsed, 35);
  EXPECT_LT(elapsed, 5000);
}

TEST(Clocks, LocalTimeFollowsTheTimeZone) {
  // Five and a half hours east of UTC, no daylight saving.
  ScopedTimeZone zone("TEST-05:30");
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  GetSystemTime(&utc);
  GetLocalTime(&local);
  int64_t offset = MillisecondsOf(local) - MillisecondsOf(utc);
  EXPECT_NEAR(offset, (5 * 60 + 30) * 60 * 1000, 2000);

  time_t seconds = SecondsOf(local);
  tm fields{};
  gmtime_r(&seconds, &fields);
  EXPECT_EQ(local.wDayOfWeek, fields.tm_wday) << "day of week of the local date";
}

}  // namespace
}  // namespace dvrplatform::testing
