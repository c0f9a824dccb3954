// A lock that serves its waiters in the order they came and hands itself to
// the first of them at each release, waking that one only: every waiter
// sleeps on a turn of its own. Threads that log, write back a cursor's edits
// and run maintenance batches take it around the writer connection, and the
// cursor's users around the cursor, so that each gets its turn in arrival
// order and a release costs one wake-up however many wait. Taking and giving
// back a lock that nobody waits for is one atomic operation each.
#pragma once

#include <atomic>
#include <cstddef>

#include "common/mutex.h"

namespace ledgerly {

class CAPABILITY("mutex") FairLock {
 public:
  FairLock() = default;
  FairLock(const FairLock&) = delete;
  FairLock& operator=(const FairLock&) = delete;

  void Lock() ACQUIRE() {
    int free = kFree;
    if (state_.compare_exchange_strong(free, kHeld, std::memory_order_acquire)) return;
    dvr::MutexLock guard(mutex_);
    Waiter me;
    Append(me);
    // From here on no release can pass the lock over without seeing a waiter.
    if (state_.exchange(kHeldAndWaited, std::memory_order_acquire) == kFree) {
      // It was given back meanwhile, and a free lock has no waiters but this
      // one: it is ours.
      first_ = nullptr;
      last_ = nullptr;
      state_.store(kHeld, std::memory_order_relaxed);
      return;
    }
    while (!me.granted) me.turn.Wait(mutex_);
  }

  // Tells the analysis that the lock is held, where it is known under another
  // name (the library's cursor lock, which the state holds by reference).
  void AssertHeld() const ASSERT_CAPABILITY(this) {}

  // How many threads wait for their turn; for tests that line threads up.
  size_t WaitingForTesting() {
    dvr::MutexLock guard(mutex_);
    size_t waiting = 0;
    for (const Waiter* waiter = first_; waiter; waiter = waiter->next) ++waiting;
    return waiting;
  }

  void Unlock() RELEASE() {
    int held = kHeld;
    if (state_.compare_exchange_strong(held, kFree, std::memory_order_release)) return;
    dvr::MutexLock guard(mutex_);
    // The lock passes straight to the first waiter: it stays held, and no
    // thread arriving meanwhile can take it out of turn.
    Waiter* next = first_;
    first_ = next->next;
    if (!first_) last_ = nullptr;
    state_.store(first_ ? kHeldAndWaited : kHeld, std::memory_order_release);
    next->granted = true;
    // Signalled with the mutex held: the waiter's turn lives on its stack and
    // is gone as soon as it sees granted.
    next->turn.Signal();
  }

 private:
  struct Waiter {
    dvr::CondVar turn;
    bool granted = false;
    Waiter* next = nullptr;
  };
  enum : int { kFree, kHeld, kHeldAndWaited };  // kHeldAndWaited: the queue is not empty

  void Append(Waiter& waiter) REQUIRES(mutex_) {
    if (last_) {
      last_->next = &waiter;
    } else {
      first_ = &waiter;
    }
    last_ = &waiter;
  }

  std::atomic<int> state_{kFree};
  dvr::Mutex mutex_;
  Waiter* first_ GUARDED_BY(mutex_) = nullptr;  // the queue of waiters, in arrival order
  Waiter* last_ GUARDED_BY(mutex_) = nullptr;
};

}  // namespace ledgerly
