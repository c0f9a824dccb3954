// The extra option of device types 23 and 35 (SetServerExtraParam, and what
// login, reconnection and logout do with it).
#include <gtest/gtest.h>

#include "live/tests/support/live_fixture.h"

namespace onwatch::testing {
namespace {

// The tests compare two views of the same action: the option block the library keeps for a
// session, and the control calls the fake engine logged.
class ExtraOptionTest : public LiveLibraryTest {
 protected:
  // The cast is unchecked, so use it just for sessions whose device block is an extra option
  // block, here those of types 23 and 35.
  DvrExtraOptionBlock& Option(int session) { return *static_cast<DvrExtraOptionBlock*>(Record(session).deviceBlock); }
  // Keeps the (session, value) pairs in call order, so comparing the whole vector also catches
  // calls that are missing, repeated or out of order.
  std::vector<std::pair<int, int>> Controls(int code) {
    std::vector<std::pair<int, int>> sent;
    for (const EngineCall& call : engine.CallsOf(EngineCall::kControl)) {
      if (call.code == code) sent.emplace_back(call.session, call.value);
    }
    return sent;
  }
};

TEST_F(ExtraOptionTest, SwitchingOneSessionOnAndOff) {
  ASSERT_EQ(LoginDevice("10.20.0.1", 23), 1);
  int on = 1;
  EXPECT_EQ(SetServerExtraParam(1, 1, &on), 1);
  EXPECT_EQ(Option(1).enabled, 1);
  EXPECT_EQ(Option(1).selected, 1);
  int off = 0;
  EXPECT_EQ(SetServerExtraParam(1, 1, &off), 1);
  EXPECT_EQ(Option(1).enabled, 0);
  EXPECT_EQ(Option(1).selected, 0);
  // Off sends the session's switch, then the empty selection mask.
  EXPECT_EQ(Controls(DVR_CONTROL_EXTRA_OPTION), (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}}));
  // Switching on selected the session without sending a mask, so the one entry here comes from
  // switching off. Masks go out under session 0 because they cover all sessions at once.
  EXPECT_EQ(Controls(DVR_CONTROL_EXTRA_OPTION_MASK), (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST_F(ExtraOptionTest, SessionsWithoutTheOptionOrARefusingEngineFail) {
  ASSERT_EQ(LoginDevice("10.20.0.1", 22), 1);
  int on = 1;
  EXPECT_EQ(SetServerExtraParam(1, 1, &on), 0);
  EXPECT_EQ(SetServerExtraParam(2, 1, &on), 0);
  EXPECT_EQ(SetServerExtraParam(1, 4, &on), 0);
  ASSERT_EQ(LoginDevice("10.20.0.2", 35), 2);
  // Set after the login, so that the refusal meets the switch below and not the connection.
  engine.SetControlResult(0);
  EXPECT_EQ(SetServerExtraParam(2, 1, &on), 0);
  EXPECT_EQ(Option(2).enabled, 1);  // kept although the engine refused
  // A refused switch stores the requested state but does not select the session, so the two fields
  // can differ.
  EXPECT_EQ(Option(2).selected, 0);
  EXPECT_EQ(SetServerExtraParam(2, 1, nullptr), 0);
}

TEST_F(ExtraOptionTest, SelectingOneSessionOrNone) {
  ASSERT_EQ(LoginDevice("10.20.0.1", 23), 1);
  ASSERT_EQ(LoginDevice("10.20.0.2", 35), 2);
  ASSERT_EQ(LoginDevice("10.20.0.3", 7), 3);
  // Kind 2 needs no value. Session n is bit n - 1 of the mask, so session 2 gives 1 << 1 = 2, and
  // session 0 selects nobody and gives 0.
  EXPECT_EQ(SetServerExtraParam(2, 2, nullptr), 1);
  EXPECT_EQ(Option(1).selected, 0);
  EXPECT_EQ(Option(2).selected, 1);
  EXPECT_EQ(SetServerExtraParam(0, 2, nullptr), 1);
  EXPECT_EQ(Option(2).selected, 0);
  EXPECT_EQ(Controls(DVR_CONTROL_EXTRA_OPTION_MASK), (std::vector<std::pair<int, int>>{{0, 2}, {0, 0}}));
  EXPECT_EQ(SetServerExtraParam(17, 2, nullptr), 0);
}

TEST_F(ExtraOptionTest, SelectingByEnabledState) {
  ASSERT_EQ(LoginDevice("10.20.0.1", 23), 1);
  ASSERT_EQ(LoginDevice("10.20.0.2", 35), 2);
  ASSERT_EQ(LoginDevice("10.20.0.3", 23), 3);
  // Written straight into the blocks, so no engine call is needed to enable the sessions.
  Option(1).enabled = 1;
  Option(3).enabled = 1;
  int all = 1;
  // A nonzero value selects all enabled sessions: 1 and 3 give 0b001 | 0b100 = 0b101.
  EXPECT_EQ(SetServerExtraParam(0, 3, &all), 1);
  EXPECT_EQ(Option(1).selected, 1);
  EXPECT_EQ(Option(2).selected, 0);
  EXPECT_EQ(Option(3).selected, 1);
  int one = 0;
  // A value of 0 narrows the selection to the session named, if it is enabled, and session 1 drops
  // out.
  EXPECT_EQ(SetServerExtraParam(3, 3, &one), 1);
  EXPECT_EQ(Option(1).selected, 0);
  EXPECT_EQ(Option(3).selected, 1);
  EXPECT_EQ(SetServerExtraParam(2, 3, &one), 1);  // session 2 is not enabled: mask 0
  EXPECT_EQ(SetServerExtraParam(0, 3, &one), 1);
  EXPECT_EQ(Option(3).selected, 0);
  // The last two calls both give an empty mask, and it is sent again although nothing changed.
  EXPECT_EQ(Controls(DVR_CONTROL_EXTRA_OPTION_MASK),
            (std::vector<std::pair<int, int>>{{0, 0b101}, {0, 0b100}, {0, 0}, {0, 0}}));
}

TEST_F(ExtraOptionTest, ReconnectionAdoptsWhatTheDeviceReports) {
  ASSERT_EQ(LoginDevice("10.20.0.1", 23), 1);
  Option(1).enabled = 1;
  Option(1).selected = 1;
  FakeDevice device;
  device.deviceType = 23;
  device.extraOptionEnabled = 0;
  engine.SetDevice("10.20.0.1", device);
  engine.ClearCalls();
  // Login with an existing session number and no parameter blocks reconnects that session.
  ASSERT_EQ(Login(1, nullptr, nullptr, nullptr, 0), 1);
  const DvrConnectBlock sent = engine.CallsOf(EngineCall::kConnect)[0].connect;
  // The connect block carries the state held before the device answers; the answer then replaces
  // it.
  EXPECT_EQ(sent.extraOptionEnabled, 1);
  EXPECT_EQ(sent.extraOptionSelected, 1);
  EXPECT_EQ(Option(1).enabled, 0);
  auto messages = MessagesWithId(ONWATCH_MSG_SESSION(1));
  ASSERT_EQ(messages.size(), 2u);
  // The message carries the state the device reported, 0, not the 1 that was sent to it.
  EXPECT_EQ(messages[1].wParam, static_cast<WPARAM>(ONWATCH_SESSION_EXTRA_OPTION));
  EXPECT_EQ(messages[1].lParam, 0);

  device.extraOptionEnabled = 1;
  engine.SetDevice("10.20.0.1", device);
  ASSERT_EQ(Login(1, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_EQ(Option(1).enabled, 1);
  EXPECT_EQ(MessagesWithId(ONWATCH_MSG_SESSION(1)).back().lParam, 1);

  // Without a message window nothing is changed or posted.
  LiveRegisterMsgHwnd(nullptr);
  device.extraOptionEnabled = 0;
  engine.SetDevice("10.20.0.1", device);
  ASSERT_EQ(Login(1, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_EQ(Option(1).enabled, 1);
}

TEST_F(ExtraOptionTest, LogoutTurnsAnEnabledOptionOffBeforeDisconnecting) {
  ASSERT_EQ(LoginDevice("10.20.0.1", 35), 1);
  Option(1).enabled = 1;
  // Drops the calls made by the login, so that the count below covers the logout alone.
  engine.ClearCalls();
  ASSERT_EQ(Logout(1), 1);
  auto calls = engine.Calls();
  ASSERT_EQ(calls.size(), 2u);
  // The order matters: the switch has to reach the device while the session is still connected.
  EXPECT_EQ(calls[0].op, EngineCall::kControl);
  EXPECT_EQ(calls[0].code, DVR_CONTROL_EXTRA_OPTION);
  EXPECT_EQ(calls[0].value, 0);
  EXPECT_EQ(calls[1].op, EngineCall::kDisconnect);
}

}  // namespace
}  // namespace onwatch::testing
