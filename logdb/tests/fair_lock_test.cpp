// The writer's and the cursor's lock: callers get their turns in the order
// they came, and it excludes as a lock must under a hammering.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "logdb/library/fair_lock.h"

namespace ledgerly::testing {
namespace {

TEST(FairLockTest, ServesWaitersInTheOrderTheyCame) {
  FairLock lock;
  std::vector<int> served;
  std::vector<std::thread> waiters;
  lock.Lock();
  for (int i = 0; i < 8; ++i) {
    waiters.emplace_back([&, i] {
      lock.Lock();
      served.push_back(i);
      lock.Unlock();
    });
    // The next one comes only once this one waits.
    while (lock.WaitingForTesting() != static_cast<size_t>(i + 1)) std::this_thread::yield();
  }
  lock.Unlock();
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(served, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(FairLockTest, ExcludesUnderAHammering) {
  FairLock lock;
  long counter = 0;  // guarded by lock, checked by the thread sanitizer too
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 5000; ++i) {
        lock.Lock();
        ++counter;
        lock.Unlock();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, 8 * 5000);
}

}  // namespace
}  // namespace ledgerly::testing
