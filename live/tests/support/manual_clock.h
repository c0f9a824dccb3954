// A clock that tests drive, so that the reconnect worker's seconds-long waits
// pass in microseconds. Time moves only when the test says so, or, in
// auto-advance mode, whenever a thread waits on the clock (the wait then ends
// at once, as if its time had passed).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "common/mutex.h"
#include "live/src/state/clock.h"

namespace onwatch::testing {

class ManualClock final : public Clock {
 public:
  explicit ManualClock(bool autoAdvance = false) : autoAdvance_(autoAdvance) {}

  Duration Now() const override;
  bool WaitFor(dvr::Mutex& mutex, dvr::CondVar& cv, Duration timeout, const std::function<bool()>& done)
      REQUIRES(mutex) override;

  void Advance(Duration by);
  // Waits (in real time, up to realLimit) until some thread is waiting on the
  // clock, then moves time to the end of the earliest such wait. False when no
  // thread came to wait.
  bool RunToNextWait(std::chrono::milliseconds realLimit = std::chrono::milliseconds(5000));
  // Waits (real time) until n threads wait on the clock.
  bool AwaitWaiters(int n, std::chrono::milliseconds realLimit = std::chrono::milliseconds(5000));
  // How many waits have ended so far.
  long WaitsEnded() const;

 private:
  const bool autoAdvance_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Duration now_{std::chrono::hours(1)};
  int waiters_ = 0;
  Duration earliestDeadline_{Duration::max()};
  long waitsEnded_ = 0;
};

}  // namespace onwatch::testing
