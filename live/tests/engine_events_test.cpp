// What the engine reports through QIV_GetCallError: connection losses,
// warnings and event notices, and that nothing is done while reconnection is
// suspended.
#include <gtest/gtest.h>

#include "live/tests/support/live_fixture.h"

namespace onwatch::testing {
namespace {

// Raises error codes on a fake engine and checks what the library does with them in three places:
// messages posted to a window, ledger records and the session record. Codes -1, -2 and -5 are
// treated as lost connections, -3 and -4 as warnings, and -6 as an event notice. Most tests log
// in, sometimes start the session, empty the window and ledger, and only then report a code,
// because leftovers from the login would disturb the checks. Login returns the session number,
// which the later calls and messages use.
class EngineEventsTest : public LiveLibraryTest {
 protected:
  int LoginWithOption(uint8_t option1) {
    engine.SetDevice("10.30.0.1", FakeDevice{});
    DvrLoginParams block = HostBlock("10.30.0.1");
    block.connectOption1 = option1;
    return Login(0, nullptr, &block, nullptr, 0);
  }
  bool WaitForSessionMessage(int n, int what) {
    return window.WaitFor([&](const Posted& m) {
      return m.message == static_cast<UINT>(ONWATCH_MSG_SESSION(n)) && m.wParam == static_cast<WPARAM>(what);
    });
  }
};

TEST_F(EngineEventsTest, LossesAreLoggedPostedAndQueuedForReconnection) {
  // Every round logs in afresh and must get session 1 again, which is why the loop ends with a
  // logout.
  for (long code : {-1L, -2L, -5L}) {
    ASSERT_EQ(LoginWithOption(7), 1);
    StartRun(1, nullptr, nullptr);
    // Empties what the login and start left behind, so that entry 0 below belongs to the loss.
    TakeLedgerRecords();
    window.Take();
    engine.ClearCalls();
    // Must be set before the error is reported. The wait notice awaited below comes only after a
    // failed attempt.
    engine.SetConnectResult(0);  // the device stays away

    ASSERT_TRUE(engine.ReportError(1, code));
    // The wait notice follows the failed attempt, so the attempt is on record by then.
    ASSERT_TRUE(WaitForSessionMessage(1, ONWATCH_SESSION_RECONNECT_WAIT)) << code;
    auto messages = window.Take();
    // A lower bound, since further attempts may add messages before they are taken. Only the loss
    // notice has a fixed place, the first.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, static_cast<UINT>(ONWATCH_MSG_SESSION(1)));
    EXPECT_EQ(messages[0].wParam, static_cast<WPARAM>(ONWATCH_SESSION_LOST));
    EXPECT_EQ(messages[0].lParam, reinterpret_cast<LPARAM>(&Record(1)));
    auto ledger = TakeLedgerRecords();
    ASSERT_GE(ledger.size(), 1u);
    EXPECT_EQ(ledger[0].kind, 2);
    EXPECT_EQ(ledger[0].address, "10.30.0.1");
    EXPECT_EQ(Record(1).lost, 1);
    EXPECT_EQ(Record(1).loggedIn, 0);
    EXPECT_EQ(Record(1).running, 0);
    // The attempt sends option byte 1 as the session had it, but cleared after -2.
    ASSERT_FALSE(engine.CallsOf(EngineCall::kConnect).empty());
    const DvrConnectBlock attempt = engine.CallsOf(EngineCall::kConnect)[0].connect;
    EXPECT_EQ(attempt.reconnect, 1);
    EXPECT_EQ(attempt.connectOption1, code == -2 ? 0 : 7) << code;
    // Lets the login of the next round succeed.
    engine.SetConnectResult(1);
    ASSERT_EQ(Logout(1), 1);
  }
}

TEST_F(EngineEventsTest, NothingIsDoneWhileReconnectionIsSuspended) {
  ASSERT_EQ(LoginWithOption(0), 1);
  LiveSetCloseAll(0);
  window.Take();
  TakeLedgerRecords();
  // ReportError returns true even though the library ignores the code, so its result only shows
  // that the report was delivered.
  for (long code : {-5L, -1L, -3L, -4L}) ASSERT_TRUE(engine.ReportError(1, code));
  EXPECT_TRUE(window.Take().empty());
  EXPECT_TRUE(TakeLedgerRecords().empty());
  EXPECT_EQ(Record(1).lost, 0);
  EXPECT_EQ(Record(1).loggedIn, 1);
  // A login with parameters ends the suspension.
  ASSERT_EQ(LoginWithOption(0), 2);
  // Session 1 reacts again although the login that lifted the suspension opened session 2: the
  // suspension is not kept per session.
  ASSERT_TRUE(engine.ReportError(1, -4));
  EXPECT_EQ(MessagesWithId(ONWATCH_MSG_ENGINE_WARNING(1)).size(), 1u);
}

TEST_F(EngineEventsTest, WarningsArePostedAndCode3OnceUntilTheNextPicture) {
  ASSERT_EQ(LoginWithOption(0), 1);
  StartRun(1, nullptr, nullptr);
  window.Take();
  ASSERT_TRUE(engine.ReportError(1, -3));
  // Swallowed, because no picture has arrived since the first -3.
  ASSERT_TRUE(engine.ReportError(1, -3));
  ASSERT_TRUE(engine.ReportError(1, -4));
  DvrLiveImage picture{};
  picture.width = 352;
  picture.height = 240;
  // The session is running and the picture has a size, so this re-arms the -3 warning.
  ASSERT_TRUE(engine.DeliverImage(1, picture));
  ASSERT_TRUE(engine.ReportError(1, -3));
  ASSERT_TRUE(engine.ReportError(1, -99));  // unknown codes do nothing
  auto warnings = MessagesWithId(ONWATCH_MSG_ENGINE_WARNING(1));
  ASSERT_EQ(warnings.size(), 3u);
  // wParam carries the session number and lParam the kind of warning, 0 for -3 and 1 for -4.
  EXPECT_EQ(warnings[0].wParam, 1u);
  EXPECT_EQ(warnings[0].lParam, 0);
  EXPECT_EQ(warnings[1].lParam, 1);  // -4
  EXPECT_EQ(warnings[2].lParam, 0);  // -3 again after the picture
  EXPECT_EQ(MessagesWithId(ONWATCH_MSG_SESSION(1)).size(), 0u);
}

TEST_F(EngineEventsTest, PicturesOfSessionsNotRunningOrOfNoSizeDoNotCount) {
  ASSERT_EQ(LoginWithOption(0), 1);
  // Uses up the one -3 warning. Neither picture below may re-arm it, so the second -3 stays silent
  // and the count remains 1.
  ASSERT_TRUE(engine.ReportError(1, -3));
  DvrLiveImage picture{};
  picture.width = 352;
  picture.height = 240;
  ASSERT_TRUE(engine.DeliverImage(1, picture));  // not running yet
  StartRun(1, nullptr, nullptr);
  // Only the width is zero; the height is still 240, so one missing dimension is enough to reject
  // the picture.
  picture.width = 0;
  ASSERT_TRUE(engine.DeliverImage(1, picture));
  ASSERT_TRUE(engine.ReportError(1, -3));
  EXPECT_EQ(MessagesWithId(ONWATCH_MSG_ENGINE_WARNING(1)).size(), 1u);
  EXPECT_EQ(Record(1).frameWidth, 0);
}

TEST_F(EngineEventsTest, EventNoticesOfStatusOnlySessions) {
  engine.SetDevice("10.30.0.9", FakeDevice{});
  DvrLoginParams block = HostBlock("10.30.0.9");
  block.statusOnly = 1;
  ASSERT_EQ(Login(0, nullptr, &block, nullptr, 0), 1);
  ASSERT_EQ(LoginWithOption(0), 2);
  window.Take();

  ASSERT_TRUE(engine.ReportError(1, -6, "Status=normal\nChannel=0x0005\nTime=2011/4/17 10:0:0\n"));
  // The cast holds only for a status-only session, whose device block is a DvrEventNotice. The
  // same block is filled again by the next notice, so the reference stays usable below.
  auto& notice = *static_cast<DvrEventNotice*>(Record(1).deviceBlock);
  EXPECT_EQ(notice.channelMask, 5);
  EXPECT_EQ(notice.channelMaskPresent, 1);
  EXPECT_EQ(notice.eventTime.wYear, 2011);
  EXPECT_EQ(notice.eventTime.wHour, 10);
  auto posted = MessagesWithId(ONWATCH_MSG_EVENT_NOTICE);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].wParam, 1u);
  // The message points at the block itself, not at a copy, so its contents change when another
  // notice arrives.
  EXPECT_EQ(posted[0].lParam, reinterpret_cast<LPARAM>(&notice));

  // An event time that is not a valid date clears the mask-present byte.
  ASSERT_TRUE(engine.ReportError(1, -6, "Channel=0x1\nTime=2011/13/17 10:0:0\n"));
  EXPECT_EQ(notice.channelMaskPresent, 0);
  // Other sessions do not take event notices.
  ASSERT_TRUE(engine.ReportError(2, -6, "Channel=0x1\n"));
  // One notice for each -6 sent to session 1, including the one with the bad date. Session 2 adds
  // none.
  EXPECT_EQ(MessagesWithId(ONWATCH_MSG_EVENT_NOTICE).size(), 2u);
}

}  // namespace
}  // namespace onwatch::testing
