// A lock that serves its waiters in the order they came (a ticket lock). The
// exports take it around each call, so that a host thread reading the cursor
// gets its turn between the records that other threads log, instead of
// waiting until they all stop.
#pragma once

#include <cstdint>

#include "common/mutex.h"

namespace ledgerly {

class CAPABILITY("mutex") FairLock {
 public:
  void Lock() ACQUIRE() {
    dvr::MutexLock guard(mutex_);
    const std::uint64_t ticket = nextTicket_++;
    if (ticket != serving_) {
      ++waiting_;
      while (serving_ != ticket) turn_.Wait(mutex_);
      --waiting_;
    }
  }

  void Unlock() RELEASE() {
    bool wake;
    {
      dvr::MutexLock guard(mutex_);
      ++serving_;
      wake = waiting_ > 0;
    }
    if (wake) turn_.SignalAll();
  }

 private:
  dvr::Mutex mutex_;
  dvr::CondVar turn_;
  std::uint64_t nextTicket_ GUARDED_BY(mutex_) = 0;
  std::uint64_t serving_ GUARDED_BY(mutex_) = 0;
  int waiting_ GUARDED_BY(mutex_) = 0;
};

}  // namespace ledgerly
