// Clocks: the present time as SYSTEMTIME, in UTC and in the local time zone.
#include <time.h>

#include "dvr/platform.h"

namespace dvrplatform {
namespace {

enum class Zone { kUtc, kLocal };

void ReadClock(SYSTEMTIME* out, Zone zone) {
  if (!out) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm fields{};
  bool ok = zone == Zone::kUtc ? gmtime_r(&now.tv_sec, &fields) != nullptr
                               : localtime_r(&now.tv_sec, &fields) != nullptr;
  if (!ok) {
    *out = SYSTEMTIME{};
    return;
  }
  out->wYear = static_cast<WORD>(fields.tm_year + 1900);
  out->wMonth = static_cast<WORD>(fields.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(fields.tm_wday);
  out->wDay = static_cast<WORD>(fields.tm_mday);
  out->wHour = static_cast<WORD>(fields.tm_hour);
  out->wMinute = static_cast<WORD>(fields.tm_min);
  // A leap second (60) is folded into the last regular second.
  out->wSecond = static_cast<WORD>(fields.tm_sec > 59 ? 59 : fields.tm_sec);
  out->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

}  // namespace
}  // namespace dvrplatform

extern "C" {

void GetSystemTime(SYSTEMTIME* time) { dvrplatform::ReadClock(time, dvrplatform::Zone::kUtc); }

void GetLocalTime(SYSTEMTIME* time) { dvrplatform::ReadClock(time, dvrplatform::Zone::kLocal); }

}  // extern "C"
