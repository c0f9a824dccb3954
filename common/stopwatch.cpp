// The stopwatch: marks on the monotonic clock, read back in s, ms or us.
#include <chrono>

#include "common/date_time.h"

namespace dvr {

int64_t ElapsedTime(uint64_t* mark, int setMark, uint8_t unit) {
  if (mark == nullptr) return 0;
  using Clock = std::chrono::steady_clock;
  const auto now = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                             Clock::now().time_since_epoch())
                                             .count());
  if (setMark != 0) {
    *mark = now;
    return 1;
  }
  // Marks may be handed in either order; the distance is what counts.
  const uint64_t distance = now >= *mark ? now - *mark : *mark - now;
  const uint64_t nanosPerUnit = unit == kSeconds ? 1'000'000'000 : unit == kMilliseconds ? 1'000'000 : 1'000;
  return static_cast<int64_t>(distance / nanosPerUnit);
}

}  // namespace dvr
