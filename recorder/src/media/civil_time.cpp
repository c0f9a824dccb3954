// Calendar arithmetic through std::chrono's civil calendar.
#include "recorder/src/media/civil_time.h"

#include <chrono>

namespace capturo {

using namespace std::chrono;

int64_t ToMilliseconds(const SYSTEMTIME& t) {
  // A day past its month's end runs on into the next month: April 31 becomes May 1.
  // ParseDeviceTime relies on this to reject such dates by converting back and comparing. The
  // month must be 1 to 12.
  const sys_days day = year_month_day{year{t.wYear}, month{t.wMonth}, std::chrono::day{t.wDay}};
  const auto time = hours{t.wHour} + minutes{t.wMinute} + seconds{t.wSecond} + milliseconds{t.wMilliseconds};
  return duration_cast<milliseconds>(day.time_since_epoch() + time).count();
}

SYSTEMTIME FromMilliseconds(int64_t ms) {
  const sys_time<milliseconds> point{milliseconds{ms}};
  // floor rounds down before 1970 too, so -1 ms is 23:59:59.999 on 1969-12-31 and the time of day
  // is never negative.
  const sys_days day = floor<days>(point);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> time{point - day};
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(static_cast<int>(date.year()));
  t.wMonth = static_cast<WORD>(static_cast<unsigned>(date.month()));
  t.wDay = static_cast<WORD>(static_cast<unsigned>(date.day()));
  // c_encoding counts from Sunday as 0, as wDayOfWeek does.
  t.wDayOfWeek = static_cast<WORD>(weekday{day}.c_encoding());
  t.wHour = static_cast<WORD>(time.hours().count());
  t.wMinute = static_cast<WORD>(time.minutes().count());
  t.wSecond = static_cast<WORD>(time.seconds().count());
  t.wMilliseconds = static_cast<WORD>(time.subseconds().count());
  return t;
}

}  // namespace capturo
