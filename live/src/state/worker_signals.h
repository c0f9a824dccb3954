// The events between the host's threads, the engine's callbacks and the
// reconnect worker: the reconnect event (manual reset: stays set while
// sessions wait for reconnection), the worker-parked event, and a stop that
// ends every wait of the worker at once.
//
// Every wait here is interruptible by Stop(), so that closing the library
// never has to wait for more than the engine call the worker may be in.
#pragma once

#include "common/mutex.h"
#include "live/src/state/clock.h"

namespace onwatch {

class WorkerSignals {
 public:
  // A leaf: held only inside these calls (and taken after the table lock).
  dvr::Mutex& lock() const RETURN_CAPABILITY(mutex_) { return mutex_; }

  void SetReconnect();
  void ResetReconnect();
  // Waits without limit until the reconnect event is set or Stop() was called.
  void WaitReconnect();

  void SetParked();
  void ResetParked();
  // Waits up to timeout on clock for the parked event. True when it is set.
  bool WaitParked(Clock& clock, Clock::Duration timeout);

  // The worker's pause between two visits: ends after pause on clock, at
  // Stop(), or at Interrupt() (which it consumes).
  void Pause(Clock& clock, Clock::Duration pause);
  // Ends the worker's current or next pause early, so that a suspension takes
  // effect without waiting out the pause.
  void Interrupt();

  // Ends every wait, now and later, until Restart().
  void Stop();
  bool Stopped() const;
  // Clears every event and the stop, for a new worker.
  void Restart();

 private:
  mutable dvr::Mutex mutex_;
  dvr::CondVar changed_;
  bool reconnect_ GUARDED_BY(mutex_) = false;
  bool parked_ GUARDED_BY(mutex_) = false;
  bool interrupt_ GUARDED_BY(mutex_) = false;
  bool stop_ GUARDED_BY(mutex_) = false;
};

}  // namespace onwatch
