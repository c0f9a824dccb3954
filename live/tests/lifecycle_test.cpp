// Starting and ending the library: repeated starts, suspension and end of
// reconnection, and a close that leaves no thread behind. The library runs on
// a clock the test drives, so that the worker's waits pass when the test says.
#include <gtest/gtest.h>

#include <dirent.h>

#include <thread>

#include "live/src/state/library_state.h"
#include "live/tests/support/live_fixture.h"
#include "live/tests/support/manual_clock.h"

namespace onwatch::testing {
namespace {

int ThreadCount() {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
  }
  return count;
}

class LifecycleTest : public LiveLibraryTest {
 protected:
  std::shared_ptr<Clock> MakeClock() override { return clock; }
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(LifecycleTest, ARepeatedStartWithoutEngineRegistersWithTheStoredOne) {
  ASSERT_EQ(engine.CallsOf(EngineCall::kRegister).size(), 1u);
  const int threads = ThreadCount();
  ASSERT_EQ(LiveDllInitial(nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(engine.CallsOf(EngineCall::kRegister).size(), 2u);
  EXPECT_EQ(ThreadCount(), threads);  // the running worker is kept
  const DvrLiveCallbacks& callbacks = engine.callbacks();
  EXPECT_EQ(callbacks.getCallError, &QIV_GetCallError);
  EXPECT_EQ(callbacks.getRawImage, &QIV_GetRawImage);
  EXPECT_EQ(callbacks.getRawAudio, &QIV_GetRawAudio);
  EXPECT_EQ(callbacks.getBits, &QIV_GetBits);
  // The modules resolved at the first start stay: logins are still logged.
  ASSERT_EQ(LoginDevice("10.40.0.1", 7), 1);
  EXPECT_EQ(TakeLedgerRecords().size(), 1u);
  LiveRegCallback(const_cast<DvrLiveCallbacks*>(&callbacks));
  LiveRegMapCallback(nullptr);
  EXPECT_EQ(Logout(1), 1);
}

TEST_F(LifecycleTest, SuspendingForgetsPendingReconnections) {
  ASSERT_EQ(LoginDevice("10.40.0.1", 7), 1);
  engine.SetConnectResult(0);
  ASSERT_TRUE(engine.ReportError(1, -1));
  ASSERT_TRUE(window.WaitFor([](const Posted& m) { return m.wParam == ONWATCH_SESSION_RECONNECT_WAIT; }));
  LiveSetCloseAll(0);
  const size_t attempts = engine.CallsOf(EngineCall::kConnect).size();
  // A new login ends the suspension, but the lost session is not retried.
  engine.SetConnectResult(1);
  ASSERT_EQ(LoginDevice("10.40.0.2", 7), 2);
  // A minute of library time, past the quick and slow waits: a session still
  // queued would be tried at the worker's next visit. None is queued, so the
  // worker stays asleep.
  clock->Advance(std::chrono::minutes(1));
  EXPECT_EQ(LibraryState::Get().sessions.PendingCount(), 0);
  EXPECT_EQ(engine.CallsOf(EngineCall::kConnect).size(), attempts + 1);
  EXPECT_EQ(Record(1).lost, 1);
  // Logged out and in again, it is a session like any other.
  ASSERT_EQ(Logout(1), 1);
  ASSERT_EQ(LoginDevice("10.40.0.1", 7), 1);
  EXPECT_EQ(Record(1).lost, 0);
}

TEST_F(LifecycleTest, EndingReconnectionStopsTheWorker) {
  ASSERT_EQ(LoginDevice("10.40.0.1", 7), 1);
  const int threads = ThreadCount();
  LiveSetCloseAll(1);
  for (int i = 0; i < 200 && ThreadCount() >= threads; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(ThreadCount(), threads - 1);
  // Losses are still logged and posted once reconnection is resumed by a login, but not queued.
  ASSERT_EQ(LoginDevice("10.40.0.2", 7), 2);
  engine.ClearCalls();
  window.Take();
  ASSERT_TRUE(engine.ReportError(1, -1));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto messages = MessagesWithId(ONWATCH_MSG_SESSION(1));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].wParam, static_cast<WPARAM>(ONWATCH_SESSION_LOST));
  EXPECT_TRUE(engine.CallsOf(EngineCall::kConnect).empty());
  // A new start brings the worker back.
  ASSERT_EQ(LiveDllInitial(nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(ThreadCount(), threads);
}

TEST_F(LifecycleTest, CloseLogsEverySessionOutAndLeavesNoThread) {
  LiveDllClose();
  const int before = ThreadCount();
  ASSERT_EQ(LiveDllInitial(TestLedgerModule(), TestRecorderModule(), engine.com()), 1);
  for (int i = 1; i <= 3; ++i) ASSERT_EQ(LoginDevice("10.40.1." + std::to_string(i), 7), i);
  // Session 3 is lost and its reconnection attempt is still inside the engine when the library closes.
  std::atomic<bool> inConnect{false};
  engine.OnConnect([&](int) {
    inConnect = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  });
  engine.SetConnectResult(0);
  ASSERT_TRUE(engine.ReportError(3, -1));
  for (int i = 0; i < 400 && !inConnect; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(inConnect);
  TakeLedgerRecords();
  engine.ClearCalls();

  LiveDllClose();
  EXPECT_EQ(ThreadCount(), before);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(GetLoginParams(static_cast<unsigned char>(i)), nullptr);
  EXPECT_EQ(engine.CallsOf(EngineCall::kDisconnect).size(), 3u);  // the lost session too
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(engine.Connected(i)) << i;
  auto ledger = TakeLedgerRecords();
  ASSERT_EQ(ledger.size(), 3u);
  for (const LedgerRecord& record : ledger) EXPECT_EQ(record.kind, 2);
  LiveDllClose();  // closing a closed library does nothing
}

}  // namespace
}  // namespace onwatch::testing
