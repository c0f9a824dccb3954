// The two clocks a recording reads: local calendar time, for the times of its
// files, and a monotonic millisecond count, for the spacing of what arrives.
// Tests give a recorder a start time of their choosing.
#pragma once

#include <cstdint>

#include "dvr/types.h"

namespace capturo {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual SYSTEMTIME LocalNow() = 0;
  virtual int64_t SteadyMs() = 0;
};

// The platform's local time and the steady clock.
Clock& SystemClock();

}  // namespace capturo
