// The gate every export passes while it uses the library state: any number
// of exports at once, and none while DBDllInitial, DBDllClose or the exit of
// the process makes or ends the state. Passing it costs two atomic
// operations; only a change of the state takes a lock, and it waits for the
// exports inside to finish while holding back new ones.
//
// Lock order: the gate comes before every lock of the library state.
#pragma once

#include <atomic>

#include "common/mutex.h"

namespace ledgerly {

class CAPABILITY("lifecycle gate") LifecycleGate {
 public:
  // An export's way in and out.
  void Enter() ACQUIRE_SHARED() {
    for (;;) {
      active_.fetch_add(1);
      if (!shut_.load()) return;
      Leave();
      dvr::MutexLock lock(mutex_);
      while (shut_.load()) reopened_.Wait(mutex_);
    }
  }
  void Leave() RELEASE_SHARED() {
    if (active_.fetch_sub(1) == 1 && shut_.load()) {
      dvr::MutexLock lock(mutex_);
      drained_.SignalAll();
    }
  }

  // One change of the state at a time: shuts the gate once every export
  // inside has left, and opens it again.
  void Shut() ACQUIRE() {
    changing_.Lock();
    dvr::MutexLock lock(mutex_);
    shut_.store(true);
    while (active_.load() > 0) drained_.Wait(mutex_);
  }
  void Reopen() RELEASE() {
    {
      dvr::MutexLock lock(mutex_);
      shut_.store(false);
      reopened_.SignalAll();
    }
    changing_.Unlock();
  }

 private:
  std::atomic<int> active_{0};
  std::atomic<bool> shut_{false};
  dvr::Mutex changing_;
  dvr::Mutex mutex_;
  dvr::CondVar drained_;
  dvr::CondVar reopened_;
};

class SCOPED_CAPABILITY SharedPass {
 public:
  explicit SharedPass(LifecycleGate& gate) ACQUIRE_SHARED(gate) : gate_(gate) { gate_.Enter(); }
  ~SharedPass() RELEASE() { gate_.Leave(); }
  SharedPass(const SharedPass&) = delete;
  SharedPass& operator=(const SharedPass&) = delete;

 private:
  LifecycleGate& gate_;
};

class SCOPED_CAPABILITY ExclusivePass {
 public:
  explicit ExclusivePass(LifecycleGate& gate) ACQUIRE(gate) : gate_(gate) { gate_.Shut(); }
  ~ExclusivePass() RELEASE() { gate_.Reopen(); }
  ExclusivePass(const ExclusivePass&) = delete;
  ExclusivePass& operator=(const ExclusivePass&) = delete;

 private:
  LifecycleGate& gate_;
};

}  // namespace ledgerly
