#include "live/src/state/clock.h"

#include <atomic>

namespace onwatch {

Clock::Duration SteadyClock::Now() const {
  return std::chrono::steady_clock::now().time_since_epoch();
}

bool SteadyClock::WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Duration timeout,
                          const std::function<bool()>& done) {
  return cv.wait_for(lock, timeout, done);
}

namespace {
std::shared_ptr<Clock>& ClockSlot() {
  static std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>();
  return clock;
}
}  // namespace

Clock& CurrentClock() { return *std::atomic_load(&ClockSlot()); }

namespace testing {
void SetClock(std::shared_ptr<Clock> clock) {
  if (!clock) clock = std::make_shared<SteadyClock>();
  std::atomic_store(&ClockSlot(), std::move(clock));
}
}  // namespace testing

}  // namespace onwatch
