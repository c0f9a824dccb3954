#include "live/src/state/worker_signals.h"

namespace onwatch {

void WorkerSignals::SetReconnect() {
  std::lock_guard lock(mutex_);
  reconnect_ = true;
  changed_.notify_all();
}

void WorkerSignals::ResetReconnect() {
  std::lock_guard lock(mutex_);
  reconnect_ = false;
}

void WorkerSignals::WaitReconnect() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return reconnect_ || stop_; });
}

void WorkerSignals::SetParked() {
  std::lock_guard lock(mutex_);
  parked_ = true;
  changed_.notify_all();
}

void WorkerSignals::ResetParked() {
  std::lock_guard lock(mutex_);
  parked_ = false;
}

bool WorkerSignals::WaitParked(Clock& clock, Clock::Duration timeout) {
  std::unique_lock lock(mutex_);
  return clock.WaitFor(lock, changed_, timeout, [this] { return parked_ || stop_; }) && parked_;
}

void WorkerSignals::Pause(Clock& clock, Clock::Duration pause) {
  std::unique_lock lock(mutex_);
  clock.WaitFor(lock, changed_, pause, [this] { return interrupt_ || stop_; });
  interrupt_ = false;
}

void WorkerSignals::Interrupt() {
  std::lock_guard lock(mutex_);
  interrupt_ = true;
  changed_.notify_all();
}

void WorkerSignals::Stop() {
  std::lock_guard lock(mutex_);
  stop_ = true;
  changed_.notify_all();
}

bool WorkerSignals::Stopped() const {
  std::lock_guard lock(mutex_);
  return stop_;
}

void WorkerSignals::Restart() {
  std::lock_guard lock(mutex_);
  reconnect_ = parked_ = interrupt_ = stop_ = false;
}

}  // namespace onwatch
