// The shared 2-second throttle of the frame information messages.
#include "live/src/frames/info_throttle.h"

#include "live/src/state/library_state.h"

namespace onwatch {

namespace {
constexpr int64_t kInfoPeriodSeconds = 2;
}  // namespace

bool TakeInfoPeriod(std::atomic<uint64_t>& timer) {
  uint64_t mark = timer.load(std::memory_order_relaxed);
  if (StampAgeSeconds(mark) < kInfoPeriodSeconds) return false;
  // Of the threads that found the period over, the one that moves the mark wins.
  return timer.compare_exchange_strong(mark, StampNow(), std::memory_order_relaxed);
}

}  // namespace onwatch
