// Window messages: delivery from many threads, the registry's answers for any
// value, filters, and every way a reader wakes up.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "dvr/platform.h"

namespace dvrplatform::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr UINT kMessage = WM_USER + 1;

// A window destroyed at the end of the test, whatever happens.
struct ScopedWindow {
  HWND hwnd = DvrCreateWindow();
  ~ScopedWindow() { DvrDestroyWindow(hwnd); }
};

TEST(WindowMessages, MessagesFromManyThreadsAllArriveInOrderPerSender) {
  constexpr int kSenders = 8;
  constexpr int kPerSender = 5000;
  ScopedWindow window;
  ASSERT_NE(window.hwnd, nullptr);

  // Holds each sender until all eight threads have started, so that their posts can overlap.
  std::latch start(kSenders);
  std::vector<std::jthread> senders;
  for (int sender = 0; sender < kSenders; ++sender) {
    // The sender number is copied because the loop variable changes. The latch and the window are
    // taken by reference and outlive the threads: senders is declared after them, and its jthreads
    // join when it is destroyed.
    senders.emplace_back([&, sender] {
      start.arrive_and_wait();
      for (int n = 0; n < kPerSender; ++n) {
        ASSERT_TRUE(PostMessageA(window.hwnd, kMessage, static_cast<WPARAM>(sender), n));
      }
    });
  }

  // next[s] is the lParam expected from sender s. Messages of different senders may mix freely,
  // but each sender's must count up from 0, so a skipped, repeated or swapped one fails the
  // comparison.
  std::vector<LPARAM> next(kSenders, 0);
  for (int received = 0; received < kSenders * kPerSender; ++received) {
    MSG msg{};
    ASSERT_EQ(GetMessageA(&msg, window.hwnd, 0, 0), 1);
    ASSERT_EQ(msg.hwnd, window.hwnd);
    ASSERT_EQ(msg.message, kMessage);
    // Checked before wParam is used as an index into next.
    ASSERT_LT(msg.wParam, static_cast<WPARAM>(kSenders));
    ASSERT_EQ(msg.lParam, next[msg.wParam]) << "sender " << msg.wParam << " out of order";
    ++next[msg.wParam];
  }
  // Destroying the jthreads joins them, so no sender can still be posting when the queue is
  // checked for a surplus message.
  senders.clear();
  MSG extra{};
  EXPECT_FALSE(PeekMessageA(&extra, window.hwnd, 0, 0, PM_REMOVE));
}

TEST(WindowMessages, OnlyLiveWindowsAreWindows) {
  HWND destroyed = DvrCreateWindow();
  ASSERT_TRUE(IsWindow(destroyed));
  ASSERT_TRUE(DvrDestroyWindow(destroyed));
  ScopedWindow live;  // created after: must not take over the destroyed handle
  ASSERT_NE(live.hwnd, destroyed);
  ASSERT_TRUE(IsWindow(live.hwnd));

  int onStack = 0;
  auto onHeap = std::make_unique<int>(0);
  // The stack and heap addresses point at readable memory and the last value is one above a live
  // handle, so neither a valid address nor closeness to a window may count as being one.
  const HWND notWindows[] = {
      destroyed,
      nullptr,
      reinterpret_cast<HWND>(1),
      reinterpret_cast<HWND>(~uintptr_t{0}),
      reinterpret_cast<HWND>(&onStack),
      reinterpret_cast<HWND>(onHeap.get()),
      reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(live.hwnd) + 1),
  };
  for (HWND value : notWindows) {
    SCOPED_TRACE(::testing::Message() << "value " << value);
    MSG msg{};
    EXPECT_FALSE(IsWindow(value));
    EXPECT_FALSE(PostMessageA(value, kMessage, 0, 0));
    EXPECT_FALSE(PeekMessageA(&msg, value, 0, 0, PM_REMOVE));
    // An error is -1, distinct from the 0 that stands for WM_QUIT. The call must also return at
    // once, since nothing will ever be posted to these values.
    EXPECT_EQ(GetMessageA(&msg, value, 0, 0), -1);
    EXPECT_FALSE(DvrWaitMessage(value, 0));
    EXPECT_FALSE(DvrDestroyWindow(value));
  }
  // The failed calls, among them a destroy of this handle plus one, must not have touched the live
  // window.
  EXPECT_TRUE(IsWindow(live.hwnd));
}

TEST(WindowMessages, FiltersPickTheOldestMatchAndNoRemoveLeavesIt) {
  ScopedWindow window;
  PostMessageA(window.hwnd, WM_USER + 100, 1, 10);
  PostMessageA(window.hwnd, WM_USER + 200, 2, 20);
  PostMessageA(window.hwnd, WM_USER + 300, 3, 30);
  PostMessageA(window.hwnd, WM_USER + 200, 4, 40);
  MSG msg{};

  // Copying leaves the message where it was.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(PeekMessageA(&msg, window.hwnd, WM_USER + 150, WM_USER + 250, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 200u);
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_EQ(msg.lParam, 20);
  }
  ASSERT_TRUE(PeekMessageA(&msg, window.hwnd, WM_USER + 150, WM_USER + 250, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 2u);
  // Cannot block: the fourth post is still queued and in range. After it only WM_USER + 100 and
  // WM_USER + 300 remain, both outside the filter.
  ASSERT_EQ(GetMessageA(&msg, window.hwnd, WM_USER + 150, WM_USER + 250), 1);
  EXPECT_EQ(msg.wParam, 4u);
  EXPECT_FALSE(PeekMessageA(&msg, window.hwnd, WM_USER + 150, WM_USER + 250, PM_REMOVE));

  // The rest, in posting order, to an unfiltered read.
  ASSERT_TRUE(PeekMessageA(&msg, window.hwnd, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 1u);
  ASSERT_TRUE(PeekMessageA(&msg, window.hwnd, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(PeekMessageA(&msg, window.hwnd, 0, 0, PM_REMOVE));

  // WM_QUIT passes any filter and ends a GetMessageA loop with 0.
  PostMessageA(window.hwnd, WM_QUIT, 0, 0);
  // WM_QUIT lies below WM_USER, so the range alone would have excluded it.
  EXPECT_EQ(GetMessageA(&msg, window.hwnd, WM_USER + 150, WM_USER + 250), 0);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(GetMessageA(nullptr, window.hwnd, 0, 0), -1);
  EXPECT_FALSE(PeekMessageA(nullptr, window.hwnd, 0, 0, PM_REMOVE));
}

TEST(WindowMessages, DestroyWakesEveryWaiterAndDropsTheQueue) {
  HWND hwnd = DvrCreateWindow();
  // Only a message of another number is queued, so both readers block.
  PostMessageA(hwnd, WM_USER + 1, 0, 0);
  // Passing wanted as both ends of the filter accepts exactly one message number.
  // std::launch::async gives each reader its own thread, so both can block at the same time.
  auto reader = [hwnd](UINT wanted) {
    return std::async(std::launch::async, [hwnd, wanted] {
      MSG msg{};
      return GetMessageA(&msg, hwnd, wanted, wanted);
    });
  };
  auto first = reader(WM_USER + 2);
  auto second = reader(WM_USER + 3);
  // Gives both readers time to block; the zero-length waits below then only poll whether either
  // has returned early.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(first.wait_for(0ms), std::future_status::timeout) << "GetMessageA did not wait";
  EXPECT_EQ(second.wait_for(0ms), std::future_status::timeout) << "GetMessageA did not wait";
  ASSERT_TRUE(DvrDestroyWindow(hwnd));
  ASSERT_EQ(first.wait_for(5s), std::future_status::ready) << "destroy did not wake a reader";
  ASSERT_EQ(second.wait_for(5s), std::future_status::ready) << "destroy did not wake a reader";
  EXPECT_EQ(first.get(), -1);
  EXPECT_EQ(second.get(), -1);
  MSG msg{};
  // The WM_USER + 1 message was never read, yet an unfiltered peek finds nothing once the window
  // is gone.
  EXPECT_FALSE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
}

TEST(WindowMessages, DestroyWakesAnInfiniteWait) {
  HWND hwnd = DvrCreateWindow();
  auto waiter = std::async(std::launch::async, [hwnd] { return DvrWaitMessage(hwnd, INFINITE); });
  // Lets the waiter go to sleep first. Should the destroy win the race, the result is still FALSE,
  // as for any destroyed handle.
  std::this_thread::sleep_for(30ms);
  ASSERT_TRUE(DvrDestroyWindow(hwnd));
  ASSERT_EQ(waiter.wait_for(5s), std::future_status::ready);
  EXPECT_FALSE(waiter.get());
}

TEST(WindowMessages, WaitTimesOutOrReturnsWhenAMessageComes) {
  ScopedWindow window;
  auto before = Clock::now();
  EXPECT_FALSE(DvrWaitMessage(window.hwnd, 60));
  // Allows 5 ms less than the requested 60 for differences between timers.
  EXPECT_GE(Clock::now() - before, 55ms);

  auto poster = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(20ms);
    return PostMessageA(window.hwnd, kMessage, 0, 0);
  });
  before = Clock::now();
  EXPECT_TRUE(DvrWaitMessage(window.hwnd, 10000));
  // Well under the 10 second time-out, so the wait was ended by the message and not by the clock.
  EXPECT_LT(Clock::now() - before, 5s);
  EXPECT_TRUE(poster.get());

  // A message already queued: no wait at all, and it stays queued.
  EXPECT_TRUE(DvrWaitMessage(window.hwnd, 0));
  MSG msg{};
  // Succeeds only if neither wait above took the message out of the queue.
  EXPECT_TRUE(PeekMessageA(&msg, window.hwnd, 0, 0, PM_REMOVE));
}

}  // namespace
}  // namespace dvrplatform::testing
