// Stamping recording data.
#include "engine/src/live/stamp_clock.h"

#include "engine/src/util/device_time.h"

namespace dvrengine {

uint32_t StampClock::Stamp(const std::optional<SYSTEMTIME>& deviceTime, Clock::time_point now) {
  if (!origin_) origin_ = now;
  const long long steadyMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - *origin_).count();
  long long stamp = steadyMs;
  if (deviceTime) {
    const long long deviceMs = DeviceTimeMs(*deviceTime);
    // The first device time seen is tied to the steady clock at that moment.
    if (!deviceBaseMs_) deviceBaseMs_ = deviceMs - steadyMs;
    stamp = deviceMs - *deviceBaseMs_;
  }
  if (stamp < 0) stamp = 0;
  return static_cast<uint32_t>(stamp);
}

}  // namespace dvrengine
