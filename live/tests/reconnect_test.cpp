// The reconnect worker on a clock the test drives: the ring order of its
// visits, the quick and slow waits over many failed attempts, a successful
// reconnection, and a logout that meets an attempt in progress.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "live/tests/support/live_fixture.h"
#include "live/tests/support/manual_clock.h"

namespace onwatch::testing {
namespace {

using namespace std::chrono_literals;

class ReconnectTest : public LiveLibraryTest {
 protected:
  std::shared_ptr<Clock> MakeClock() override { return clock; }

  // Lets the worker finish `visits` visits (each ends in its one-second pause).
  void RunVisits(int visits) {
    for (int i = 0; i < visits; ++i) ASSERT_TRUE(clock->RunToNextWait()) << "visit " << i;
  }
  // Seconds of the clock at each reconnection attempt, from the first.
  std::vector<long> AttemptSeconds() {
    std::lock_guard lock(mutex);
    std::vector<long> seconds;
    for (auto at : attempts) seconds.push_back(std::chrono::duration_cast<std::chrono::seconds>(at - attempts[0]).count());
    return seconds;
  }
  void RecordAttempts(std::chrono::seconds each) {
    engine.OnConnect([this, each](int) {
      {
        std::lock_guard lock(mutex);
        attempts.push_back(clock->Now());
      }
      clock->Advance(each);
    });
  }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::mutex mutex;
  std::vector<Clock::Duration> attempts;
};

TEST_F(ReconnectTest, VisitsGoRoundTheRingFromTheScanPosition) {
  for (int i = 1; i <= 16; ++i) ASSERT_EQ(LoginDevice("10.50.0." + std::to_string(i), 7), i);
  engine.SetConnectResult(0);
  engine.ClearCalls();
  // A visit of session 15 leaves the scan position at slot 15 (session 16).
  ASSERT_TRUE(engine.ReportError(15, -1));
  RunVisits(1);
  // The worker visits session 15 again (no attempt: it waits) and pauses; while
  // it pauses, 3 and 16 become pending and 15 goes.
  ASSERT_TRUE(clock->AwaitWaiters(1));
  ASSERT_TRUE(engine.ReportError(3, -1));
  ASSERT_TRUE(engine.ReportError(16, -1));
  ASSERT_EQ(Logout(15), 1);
  RunVisits(2);
  ASSERT_TRUE(clock->AwaitWaiters(1));
  std::vector<int> visited;
  for (const EngineCall& call : engine.CallsOf(EngineCall::kConnect)) visited.push_back(call.session);
  EXPECT_EQ(visited, (std::vector<int>{15, 16, 3}));
}

// Attempt times of a session that keeps failing: fast failures wait 6 s,
// and after three visits without success one attempt every 30 s.
TEST_F(ReconnectTest, FailuresSettleIntoTheQuickAndSlowWaits) {
  struct Case {
    std::chrono::seconds attemptTakes;
    int visits;
    std::vector<long> attemptsAt;
  } cases[] = {
      {0s, 93, {0, 32, 62, 92}},       // refused at once
      {9s, 63, {0, 10, 20, 59, 98}},   // each attempt times out after 9 s
  };
  for (const Case& c : cases) {
    ASSERT_EQ(LoginDevice("10.51.0.1", 7), 1);
    engine.SetConnectResult(0);
    {
      std::lock_guard lock(mutex);
      attempts.clear();
    }
    RecordAttempts(c.attemptTakes);
    window.Take();
    ASSERT_TRUE(engine.ReportError(1, -1));
    RunVisits(c.visits);
    EXPECT_EQ(AttemptSeconds(), c.attemptsAt) << "attempts taking " << c.attemptTakes.count() << " s";
    EXPECT_EQ(Record(1).slowWait, 1);
    EXPECT_EQ(Record(1).quickWait, 0);
    EXPECT_EQ(Record(1).lost, 1);
    // Every attempt is announced; every failure and the change to the slow wait too.
    auto messages = MessagesWithId(ONWATCH_MSG_SESSION(1));
    size_t announced = 0, waits = 0;
    for (const Posted& m : messages) {
      announced += m.wParam == ONWATCH_SESSION_RECONNECTING;
      waits += m.wParam == ONWATCH_SESSION_RECONNECT_WAIT;
      if (m.wParam != ONWATCH_SESSION_LOST) {
        EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(&Record(1)));
      }
    }
    EXPECT_EQ(announced, c.attemptsAt.size());
    EXPECT_EQ(waits, c.attemptsAt.size() + 1);
    engine.OnConnect(nullptr);
    engine.SetConnectResult(1);
    ASSERT_EQ(Logout(1), 1);
    while (clock->RunToNextWait(std::chrono::milliseconds(100))) {
    }
    seen.clear();
  }
}

TEST_F(ReconnectTest, ASuccessfulReconnectionRunsTheSessionAgain) {
  ASSERT_EQ(LoginDevice("10.52.0.1", 7), 1);
  ASSERT_EQ(LoginDevice("10.52.0.2", 7), 2);
  StartRun(1, nullptr, nullptr);
  engine.QueueConnectResults({0});  // the first attempt fails, the second works
  window.Take();
  TakeLedgerRecords();
  ASSERT_TRUE(engine.ReportError(1, -1));
  RunVisits(33);  // three visits without success, then the slow wait's attempt at 32 s
  EXPECT_EQ(engine.CallsOf(EngineCall::kConnect).size(), 4u);
  DvrLiveSession& record = Record(1);
  EXPECT_EQ(record.loggedIn, 1);
  EXPECT_EQ(record.running, 1);
  EXPECT_EQ(record.lost, 0);
  EXPECT_EQ(record.reconnectPasses, 0);
  EXPECT_EQ(record.quickWait, 0);
  auto messages = MessagesWithId(ONWATCH_MSG_SESSION(1));
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().wParam, static_cast<WPARAM>(ONWATCH_SESSION_RELOGGED));
  auto ledger = TakeLedgerRecords();
  ASSERT_EQ(ledger.size(), 2u);  // the loss, then the new login
  EXPECT_EQ(ledger[1].kind, 1);
  // Nothing is pending any more: the worker waits without visiting.
  engine.ClearCalls();
  EXPECT_FALSE(clock->RunToNextWait(200ms));
  EXPECT_TRUE(engine.CallsOf(EngineCall::kConnect).empty());
}

TEST_F(ReconnectTest, ALogoutWaitsForTheAttemptInProgress) {
  ASSERT_EQ(LoginDevice("10.53.0.1", 7), 1);
  engine.SetConnectResult(0);
  std::atomic<bool> inside{false}, release{false};
  engine.OnConnect([&](int) {
    inside = true;
    while (!release) std::this_thread::sleep_for(1ms);
  });
  ASSERT_TRUE(engine.ReportError(1, -1));
  while (!inside) std::this_thread::sleep_for(1ms);
  std::atomic<int> loggedOut{-1};
  std::thread host([&] { loggedOut = Logout(1); });
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(loggedOut, -1);  // still waiting for the worker's visit
  release = true;
  host.join();
  EXPECT_EQ(loggedOut, 1);
  EXPECT_EQ(GetLoginParams(1), nullptr);
  // The worker let go of the session: nothing is left to visit.
  engine.OnConnect(nullptr);
  clock->RunToNextWait(500ms);
  EXPECT_FALSE(clock->RunToNextWait(200ms));
}

TEST_F(ReconnectTest, SuspensionParksTheWorkerDuringItsPause) {
  ASSERT_EQ(LoginDevice("10.54.0.1", 7), 1);
  engine.SetConnectResult(0);
  ASSERT_TRUE(engine.ReportError(1, -1));
  ASSERT_TRUE(clock->AwaitWaiters(1));  // in its pause after the first attempt
  LiveSetCloseAll(0);                   // returns without the clock moving
  EXPECT_EQ(engine.CallsOf(EngineCall::kConnect).size(), 2u);
  EXPECT_EQ(Record(1).lost, 1);
}

}  // namespace
}  // namespace onwatch::testing
