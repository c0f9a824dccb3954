// Events: auto- and manual-reset behaviour, time-outs, and handles that are
// not (or no longer) events.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "dvr/platform.h"

namespace dvrplatform::testing {
namespace {

// CreateEventA takes manual-reset second and initial state third, so this event starts out
// signalled. The first wait succeeds without blocking and uses the signal up, which is why an
// identical wait straight after it times out.
TEST(EventsTest, AutoResetLetsOneWaitThrough) {
  HANDLE event = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "the wait reset it";
  EXPECT_TRUE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 10), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(event));
}

TEST(EventsTest, ManualResetStaysSignalledUntilReset) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  // A wait that times out must leave the event usable, so the set that follows still signals it.
  // After that, two waits in a row succeed, because waiting does not clear a manual-reset event.
  EXPECT_EQ(WaitForSingleObject(event, 1), WAIT_TIMEOUT);
  EXPECT_TRUE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(event));
}

TEST(EventsTest, EverySetFromAnotherThreadWakesTheWaiter) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  constexpr int kRounds = 200;
  // The second event keeps the threads in step. An auto-reset event remembers one signal at most,
  // so without the reply the setter could set twice before the waiter ran once, and woken would
  // end below kRounds.
  HANDLE reply = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  std::thread setter([&] {
    for (int i = 0; i < kRounds; ++i) {
      SetEvent(event);
      WaitForSingleObject(reply, INFINITE);
    }
  });
  int woken = 0;
  for (int i = 0; i < kRounds; ++i) {
    if (WaitForSingleObject(event, 5000) == WAIT_OBJECT_0) ++woken;
    // The reply is sent even when the wait timed out. Otherwise the setter would block for ever on
    // its INFINITE wait and join() would hang instead of the count failing.
    SetEvent(reply);
  }
  setter.join();
  EXPECT_EQ(woken, kRounds);
  CloseHandle(event);
  CloseHandle(reply);
}

TEST(EventsTest, ClosingWakesWaitersWithFailure) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  // Starts at the success value, so the check at the end holds only if the wait really returned
  // WAIT_FAILED.
  std::atomic<DWORD> result{WAIT_OBJECT_0};
  std::thread waiter([&] { result = WaitForSingleObject(event, INFINITE); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(CloseHandle(event));
  waiter.join();
  // Either the waiter was inside the wait when the event closed, or it came
  // after and found no event: both fail.
  EXPECT_EQ(result.load(), WAIT_FAILED);
}

TEST(EventsTest, HandlesThatAreNotEventsAreRefused) {
  HANDLE closed = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ASSERT_TRUE(CloseHandle(closed));
  HWND window = DvrCreateWindow();
  // Four ways to be wrong: null, an event already closed, a live handle of another kind, and a
  // number that was never handed out.
  for (HANDLE bad : {static_cast<HANDLE>(nullptr), closed, reinterpret_cast<HANDLE>(window),
                     reinterpret_cast<HANDLE>(uintptr_t{12345})}) {
    EXPECT_FALSE(SetEvent(bad));
    EXPECT_FALSE(ResetEvent(bad));
    EXPECT_EQ(WaitForSingleObject(bad, 0), WAIT_FAILED);
    EXPECT_FALSE(CloseHandle(bad));
  }
  EXPECT_TRUE(IsWindow(window)) << "closing a window's value as an event leaves the window";
  DvrDestroyWindow(window);
  EXPECT_EQ(CreateEventA(nullptr, FALSE, FALSE, "shared"), nullptr) << "no named events";
}

}  // namespace
}  // namespace dvrplatform::testing
