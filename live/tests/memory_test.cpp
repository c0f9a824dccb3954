// Memory does not grow with use: after 1,000 cycles of connection loss and
// automatic reconnection of 16 sessions, and after 1,000 login/logout cycles,
// the process holds no more heap blocks than after the first 10 cycles.
// Every allocation of the process goes through the counting operator new of
// this test program.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>

#include "live/tests/support/live_fixture.h"
#include "live/src/state/library_state.h"
#include "live/tests/support/manual_clock.h"

namespace {
std::atomic<long> g_blocks{0};
std::atomic<long> g_bytes{0};
}  // namespace

void* operator new(size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  g_blocks.fetch_add(1, std::memory_order_relaxed);
  g_bytes.fetch_add(static_cast<long>(malloc_usable_size(block)), std::memory_order_relaxed);
  return block;
}
void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  g_blocks.fetch_sub(1, std::memory_order_relaxed);
  g_bytes.fetch_sub(static_cast<long>(malloc_usable_size(block)), std::memory_order_relaxed);
  std::free(block);
}
void operator delete(void* block, size_t) noexcept { operator delete(block); }

namespace onwatch::testing {
namespace {

struct Heap {
  long blocks;
  long bytes;
};
Heap Now() { return Heap{g_blocks.load(), g_bytes.load()}; }

class MemoryTest : public LiveLibraryTest {
 protected:
  std::shared_ptr<Clock> MakeClock() override { return std::make_shared<ManualClock>(/*autoAdvance=*/true); }
  // No window: a window's queue keeps the capacity of its longest backlog,
  // which is the platform's storage, not the library's, and varies with how
  // the worker and the test interleave.
  void SetUp() override {
    LiveLibraryTest::SetUp();
    LiveRegisterMsgHwnd(nullptr);
  }
  // Drops what the test's own helpers collected, so that only the library's heap remains.
  void Drain() {
    window.Take();
    seen.clear();
    seen.shrink_to_fit();
    engine.ClearCalls();
    TakeLedgerRecords();
    TakeRecorderCalls();
  }
  static bool LoggedIn(DvrLiveSession& record) { return std::atomic_ref<int32_t>(record.loggedIn).load() != 0; }
  void Report(const char* what, Heap at10, Heap at1000) {
    std::printf("%s: after 10 cycles %ld blocks / %ld bytes, after 1000 cycles %ld blocks / %ld bytes\n", what,
                at10.blocks, at10.bytes, at1000.blocks, at1000.bytes);
  }
};

TEST_F(MemoryTest, LossAndReconnectionCyclesDoNotGrowTheHeap) {
  for (int i = 1; i <= 16; ++i) ASSERT_EQ(LoginDevice("10.70.0." + std::to_string(i), 2), i);
  Heap at10{};
  for (int cycle = 1; cycle <= 1000; ++cycle) {
    for (int i = 1; i <= 16; ++i) ASSERT_TRUE(engine.Deliver(i, [i](const DvrLiveCallbacks& callbacks) {
      callbacks.getCallError(i, -1, 0, 0);
    }));
    for (int i = 1; i <= 16; ++i) {
      DvrLiveSession& record = Record(i);
      for (int spin = 0; !LoggedIn(record); ++spin) {
        ASSERT_LT(spin, 200000) << "session " << i << " not reconnected in cycle " << cycle;
        std::this_thread::yield();
      }
    }
    while (LibraryState::Get().sessions.PendingCount() > 0) std::this_thread::yield();
    Drain();
    if (cycle == 10) at10 = Now();
  }
  Heap at1000 = Now();
  Report("loss and reconnection of 16 sessions", at10, at1000);
  EXPECT_LE(at1000.blocks, at10.blocks);
  EXPECT_LE(at1000.bytes, at10.bytes);
}

TEST_F(MemoryTest, LoginLogoutCyclesDoNotGrowTheHeap) {
  Heap at10{};
  for (int cycle = 1; cycle <= 1000; ++cycle) {
    ASSERT_EQ(LoginDevice("10.71.0.1", cycle % 2 ? 31 : 23), 1);
    StartRun(1, nullptr, nullptr);
    ASSERT_EQ(Logout(1), 1);
    Drain();
    if (cycle == 10) at10 = Now();
  }
  Heap at1000 = Now();
  Report("login and logout", at10, at1000);
  EXPECT_LE(at1000.blocks, at10.blocks);
  EXPECT_LE(at1000.bytes, at10.bytes);
}

}  // namespace
}  // namespace onwatch::testing
