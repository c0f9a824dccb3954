// The reconnect, parked and interrupt events of the worker, and its stop.
#include "live/src/state/worker_signals.h"

namespace onwatch {

void WorkerSignals::SetReconnect() {
  dvr::MutexLock lock(mutex_);
  reconnect_ = true;
  // All the events share one condition variable, so every waiter is woken and tests its own flags
  // again.
  changed_.SignalAll();
}

void WorkerSignals::ResetReconnect() {
  dvr::MutexLock lock(mutex_);
  reconnect_ = false;
}

void WorkerSignals::WaitReconnect() {
  dvr::MutexLock lock(mutex_);
  while (!reconnect_ && !stop_) changed_.Wait(mutex_);
}

void WorkerSignals::SetParked() {
  dvr::MutexLock lock(mutex_);
  parked_ = true;
  changed_.SignalAll();
}

void WorkerSignals::ResetParked() {
  dvr::MutexLock lock(mutex_);
  parked_ = false;
}

bool WorkerSignals::WaitParked(Clock& clock, Clock::Duration timeout) {
  dvr::MutexLock lock(mutex_);
  // A stop ends the wait too, so parked_ is tested once more: a stop before the worker has parked
  // gives false.
  return clock.WaitFor(mutex_, changed_, timeout, [this]() REQUIRES(mutex_) { return parked_ || stop_; }) && parked_;
}

void WorkerSignals::Pause(Clock& clock, Clock::Duration pause) {
  dvr::MutexLock lock(mutex_);
  clock.WaitFor(mutex_, changed_, pause, [this]() REQUIRES(mutex_) { return interrupt_ || stop_; });
  // Cleared however the wait ended, so an interrupt that arrived before or during this pause does
  // not cut the following one short.
  interrupt_ = false;
}

void WorkerSignals::Interrupt() {
  dvr::MutexLock lock(mutex_);
  interrupt_ = true;
  changed_.SignalAll();
}

void WorkerSignals::Stop() {
  dvr::MutexLock lock(mutex_);
  stop_ = true;
  changed_.SignalAll();
}

bool WorkerSignals::Stopped() const {
  dvr::MutexLock lock(mutex_);
  return stop_;
}

void WorkerSignals::Restart() {
  dvr::MutexLock lock(mutex_);
  // StartWorker joins the old worker before calling this; clearing stop_ earlier could let that
  // worker miss its stop and wait on.
  reconnect_ = parked_ = interrupt_ = stop_ = false;
}

}  // namespace onwatch
