// A lock that serves its waiters in the order they came (a ticket lock). The
// exports take it around each call, so that a host thread reading the cursor
// gets its turn between the records that other threads log, instead of
// waiting until they all stop.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace ledgerly {

class FairLock {
 public:
  void lock() {
    std::unique_lock guard(mutex_);
    const std::uint64_t ticket = nextTicket_++;
    if (ticket != serving_) {
      ++waiting_;
      turn_.wait(guard, [&] { return serving_ == ticket; });
      --waiting_;
    }
  }

  void unlock() {
    bool wake;
    {
      std::lock_guard guard(mutex_);
      ++serving_;
      wake = waiting_ > 0;
    }
    if (wake) turn_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable turn_;
  // Guarded by mutex_.
  std::uint64_t nextTicket_ = 0;
  std::uint64_t serving_ = 0;
  int waiting_ = 0;
};

}  // namespace ledgerly
