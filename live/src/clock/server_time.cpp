// Setting a device's clock from the host's, in the device's time zone.
#include "live/src/clock/server_time.h"

#include <cstdlib>

#include "dvr/onwatch.h"
#include "dvr/platform.h"
#include "live/src/config/get_device_config.h"
#include "live/src/datetime/date_time_value.h"
#include "live/src/state/library_state.h"
#include "live/src/write_dispatch/set_device_config.h"

namespace onwatch {

// Reads the device's time-server settings, shifts the host's UTC time by the offset found there
// and writes the result back as the device's clock, giving up at the first step that fails.
void HandleServerTime(LibraryState& state, int index) {
  const int session = index & 0xFF;
  if (!state.sessions.Find(session)) return;
  DvrSntpConfig sntp{};
  if (onwatch::GetDeviceConfig(state, session, ONWATCH_QUERY_SNTP, nullptr, &sntp) != 1) return;

  SYSTEMTIME utc{};
  GetSystemTime(&utc);
  DateTimeValue now;
  DateTimeFromSystemTime(now, utc);
  // The device's offset from UTC, in minutes.
  const int64_t offset = sntp.gmtOffset;
  const int64_t length = std::llabs(offset);
  const DateTimeSpan span = MakeSpan(0, length / 60, length % 60, 0, 0, 0, 0);
  // The span was built from the offset's absolute value, so its sign is applied here: 330 adds 5
  // hours 30 minutes, -210 subtracts 3 hours 30 minutes.
  const DateTimeValue deviceTime = offset > 0 ? AddSpan(now, span) : SubtractSpan(now, span);

  DvrClockWrite clock{};
  clock.withSeconds = 1;
  if (!DateTimeToSystemTime(deviceTime, clock.time)) return;
  onwatch::SetDeviceConfig(state, session, ONWATCH_WRITE_CLOCK, &clock);
}

}  // namespace onwatch
