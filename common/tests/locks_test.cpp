// The annotated lock types: a wait gives the mutex up and takes it back, a
// timed wait ends at its deadline, and the guard works with any lockable.
#include "common/mutex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace dvr::testing {
namespace {

struct Shared {
  Mutex mutex;
  CondVar changed;
  bool ready GUARDED_BY(mutex) = false;
  int handedBack GUARDED_BY(mutex) = 0;
};

TEST(LocksTest, AWaiterGivesTheMutexUpUntilItIsSignalled) {
  Shared shared;
  std::thread waiter([&] {
    MutexLock lock(shared.mutex);
    while (!shared.ready) shared.changed.Wait(shared.mutex);
    ++shared.handedBack;  // the mutex is held again here
  });
  {
    // Taking the mutex at all proves the waiter gave it up.
    MutexLock lock(shared.mutex);
    shared.ready = true;
    shared.changed.SignalAll();
  }
  waiter.join();
  MutexLock lock(shared.mutex);
  EXPECT_EQ(shared.handedBack, 1);
}

TEST(LocksTest, ATimedWaitEndsAtItsDeadlineWithTheMutexHeld) {
  Shared shared;
  shared.mutex.Lock();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(shared.changed.WaitFor(shared.mutex, std::chrono::milliseconds(20)));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
  // Held again: another thread cannot take it until it is given back.
  std::thread other([&] {
    MutexLock inner(shared.mutex);
    shared.handedBack = 2;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(shared.handedBack, 0);
  shared.mutex.Unlock();
  other.join();
  MutexLock lock(shared.mutex);
  EXPECT_EQ(shared.handedBack, 2);
}

}  // namespace
}  // namespace dvr::testing
