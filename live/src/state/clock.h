// The clock of the reconnect worker and of the library's other timed waits.
// The library reads time and waits through this interface so that tests can
// run the worker's whole waiting policy on a clock they drive; the default is
// the monotonic system clock.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "common/mutex.h"

namespace onwatch {

class Clock {
 public:
  using Duration = std::chrono::nanoseconds;
  virtual ~Clock() = default;

  // Time since an arbitrary fixed point; never goes backwards.
  virtual Duration Now() const = 0;

  // Waits on cv (mutex held by the caller) until done() holds or timeout has
  // passed on this clock. Returns done(), which runs with the mutex held.
  virtual bool WaitFor(dvr::Mutex& mutex, dvr::CondVar& cv, Duration timeout, const std::function<bool()>& done)
      REQUIRES(mutex) = 0;
};

// std::chrono::steady_clock.
class SteadyClock final : public Clock {
 public:
  Duration Now() const override;
  bool WaitFor(dvr::Mutex& mutex, dvr::CondVar& cv, Duration timeout, const std::function<bool()>& done)
      REQUIRES(mutex) override;
};

// The clock the library uses now.
Clock& CurrentClock();

namespace testing {
// Replaces the library's clock (nullptr restores the steady clock). Call only
// while the library is not started.
void SetClock(std::shared_ptr<Clock> clock);
}  // namespace testing

}  // namespace onwatch
