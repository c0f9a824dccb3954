// The helper threads of a maintenance pass: each task runs once on every
// thread, a task starts only once the one before has ended everywhere, and
// Wait returns only once the last one has.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "logdb/library/helper_threads.h"

namespace ledgerly::testing {
namespace {

TEST(HelperThreadsTest, RunEachTaskOnceOnEveryThreadOneTaskAtATime) {
  constexpr size_t kThreads = 4;
  constexpr int kTasks = 200;
  HelperThreads helpers(kThreads);
  // Plain counters, one per thread: the thread sanitizer checks that Start
  // and Wait order every access to them.
  std::vector<int> runs(kThreads, 0);
  std::atomic<int> ended{0};  // task runs ended, on all threads
  std::atomic<int> early{0};  // runs that began before the task before had ended everywhere
  for (int task = 0; task < kTasks; ++task) {
    helpers.Start([&, task](size_t thread) {
      if (ended.load() < task * static_cast<int>(kThreads)) ++early;
      ++runs[thread];
      ++ended;
    });
  }
  helpers.Wait();
  EXPECT_EQ(runs, std::vector<int>(kThreads, kTasks));
  EXPECT_EQ(ended.load(), kTasks * static_cast<int>(kThreads));
  EXPECT_EQ(early.load(), 0);
}

TEST(HelperThreadsTest, WaitReturnsAfterTheLastTaskHasEnded) {
  HelperThreads helpers(2);
  std::atomic<int> ended{0};
  helpers.Start([&](size_t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ++ended;
  });
  helpers.Wait();
  EXPECT_EQ(ended.load(), 2);
  helpers.Wait();  // nothing running: returns at once
  EXPECT_EQ(ended.load(), 2);
}

}  // namespace
}  // namespace ledgerly::testing
