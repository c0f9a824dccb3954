// The steady clock and the replaceable slot of the library's clock.
#include "live/src/state/clock.h"

#include <atomic>

namespace onwatch {

Clock::Duration SteadyClock::Now() const {
  return std::chrono::steady_clock::now().time_since_epoch();
}

bool SteadyClock::WaitFor(dvr::Mutex& mutex, dvr::CondVar& cv, Duration timeout, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (!cv.WaitUntil(mutex, deadline)) return done();
  }
  return true;
}

namespace {
// The clock in use is read on every picture of every session, so reading it
// takes no lock: a plain atomic pointer. Its owner changes only while the
// library is not started; the previous clock is kept alive until the next
// change, for a thread that still holds a reference to it.
struct ClockSlot {
  std::shared_ptr<Clock> owner = std::make_shared<SteadyClock>();
  std::shared_ptr<Clock> previous;
  std::atomic<Clock*> current{owner.get()};
};

ClockSlot& Slot() {
  static ClockSlot slot;
  return slot;
}
}  // namespace

Clock& CurrentClock() { return *Slot().current.load(std::memory_order_acquire); }

namespace testing {
void SetClock(std::shared_ptr<Clock> clock) {
  if (!clock) clock = std::make_shared<SteadyClock>();
  ClockSlot& slot = Slot();
  slot.previous = std::move(slot.owner);
  slot.owner = std::move(clock);
  slot.current.store(slot.owner.get(), std::memory_order_release);
}
}  // namespace testing

}  // namespace onwatch
