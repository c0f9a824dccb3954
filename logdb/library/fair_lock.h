// A lock that serves its waiters in the order they came and hands itself to
// the first of them at each release, waking that one only: every waiter
// sleeps on a turn of its own. Threads that log, write back a cursor's edits
// and run maintenance batches take it around the writer connection, so that
// each gets its turn in arrival order and a release costs one wake-up however
// many wait.
#pragma once

#include "common/mutex.h"

namespace ledgerly {

class CAPABILITY("mutex") FairLock {
 public:
  FairLock() = default;
  FairLock(const FairLock&) = delete;
  FairLock& operator=(const FairLock&) = delete;

  void Lock() ACQUIRE() {
    dvr::MutexLock guard(mutex_);
    if (!held_) {
      held_ = true;
      return;
    }
    Waiter me;
    if (last_) {
      last_->next = &me;
    } else {
      first_ = &me;
    }
    last_ = &me;
    while (!me.granted) me.turn.Wait(mutex_);
  }

  void Unlock() RELEASE() {
    dvr::MutexLock guard(mutex_);
    Waiter* next = first_;
    if (!next) {
      held_ = false;
      return;
    }
    // The lock passes straight to the first waiter: held_ stays true, and no
    // thread arriving meanwhile can take it out of turn.
    first_ = next->next;
    if (!first_) last_ = nullptr;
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

  dvr::Mutex mutex_;
  bool held_ GUARDED_BY(mutex_) = false;
  Waiter* first_ GUARDED_BY(mutex_) = nullptr;  // the queue of waiters, in arrival order
  Waiter* last_ GUARDED_BY(mutex_) = nullptr;
};

}  // namespace ledgerly
