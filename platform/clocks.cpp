// Clocks: the present time as SYSTEMTIME, in UTC and in the local time zone.
#include <time.h>

#include "common/calendar.h"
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
  *out = dvr::SystemTimeFromTm(fields);
  // A leap second (60) is folded into the last regular second.
  if (out->wSecond > 59) out->wSecond = 59;
  out->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

}  // namespace
}  // namespace dvrplatform

extern "C" {

void GetSystemTime(SYSTEMTIME* time) { dvrplatform::ReadClock(time, dvrplatform::Zone::kUtc); }

void GetLocalTime(SYSTEMTIME* time) { dvrplatform::ReadClock(time, dvrplatform::Zone::kLocal); }

}  // extern "C"
