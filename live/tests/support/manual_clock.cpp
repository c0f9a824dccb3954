// The test clock.
#include "live/tests/support/manual_clock.h"

namespace onwatch::testing {

// Keeps a simulated time that moves when a test advances it or, with autoAdvance_ set, when the
// library waits. Waiters register a deadline, tests move the time past it, and changed_ tells each
// side about the other.
Clock::Duration ManualClock::Now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

bool ManualClock::WaitFor(dvr::Mutex& mutex, dvr::CondVar& cv, Duration timeout, const std::function<bool()>& done) {
  if (done()) return true;
  Duration deadline;
  {
    std::lock_guard own(mutex_);
    if (autoAdvance_) {
      // The whole timeout passes at once: a wait of 5 seconds at time 10 ends at 15 without
      // blocking.
      now_ += timeout;
      ++waitsEnded_;
      return done();
    }
    deadline = now_ + timeout;
    ++waiters_;
    if (deadline < earliestDeadline_) earliestDeadline_ = deadline;
    changed_.notify_all();
  }
  // The caller's condition is polled: the clock cannot wake the caller's
  // condition variable itself without knowing its lock.
  for (;;) {
    if (done()) break;
    {
      std::lock_guard own(mutex_);
      if (now_ >= deadline) break;
    }
    // The clock's own lock is released by now, so Advance can run. The caller's mutex must be held
    // on entry.
    cv.WaitFor(mutex, std::chrono::microseconds(200));
  }
  std::lock_guard own(mutex_);
  --waiters_;
  if (waiters_ == 0) earliestDeadline_ = Duration::max();
  ++waitsEnded_;
  changed_.notify_all();
  return done();
}

void ManualClock::Advance(Duration by) {
  std::lock_guard lock(mutex_);
  now_ += by;
  changed_.notify_all();
}

bool ManualClock::RunToNextWait(std::chrono::milliseconds realLimit) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, realLimit, [&] { return waiters_ > 0; })) return false;
  // Read before time moves, so the wait ended by this step is counted as new.
  long ended = waitsEnded_;
  // Time is never set back when the deadline has already passed.
  if (earliestDeadline_ > now_) now_ = earliestDeadline_;
  changed_.notify_all();
  return changed_.wait_for(lock, realLimit, [&] { return waitsEnded_ > ended; });
}

bool ManualClock::AwaitWaiters(int n, std::chrono::milliseconds realLimit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, realLimit, [&] { return waiters_ >= n; });
}

long ManualClock::WaitsEnded() const {
  std::lock_guard lock(mutex_);
  return waitsEnded_;
}

}  // namespace onwatch::testing
