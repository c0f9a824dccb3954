// When a record was handed over: on the recording's own clock, and by the
// device's clock as the engine told it.
#pragma once

#include <cstdint>

namespace capturo {

struct Arrival {
  static constexpr int64_t kNoDeviceTime = INT64_MIN;

  uint32_t elapsedMs = 0;                // since the recording started
  int64_t deviceTimeMs = kNoDeviceTime;  // calendar milliseconds since 1970, when known
};

}  // namespace capturo
