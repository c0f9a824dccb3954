// Login, StartRun, Logout and the stored login data.
#include <gtest/gtest.h>

#include <cstring>

#include "live/tests/support/live_fixture.h"

namespace onwatch::testing {
namespace {

using SessionTest = LiveLibraryTest;

// The 26 letters and 5 digits serve as address, user name and password at once, so one login shows
// that none of the three loses its last character.
const std::string k31 = "abcdefghijklmnopqrstuvwxyz01234";  // 31 characters

TEST_F(SessionTest, NewLoginSendsTheHostBlockAndRebuildsTheSessionBlock) {
  FakeDevice device;
  device.deviceType = 7;
  device.connectOption2 = 9;
  device.recordingName = "Front door";
  // Only the last item of this list is checked below: 1f is read as hexadecimal and must end up as
  // 0x1f in the session's deviceValue.
  device.deviceValueText = "1,2,3,1f";
  engine.SetDevice("10.0.0.5", device);
  DvrLoginParams block = HostBlock("10.0.0.5", "admin", "secret", 8080);
  block.statusOnly = 0;
  block.connectOption1 = 4;
  block.recordingMode = 1;
  block.audioWanted = 1;
  block.connectOption2 = 3;

  // Session number 0 asks for a new login. The answer is the number of the session, 1 here because
  // no slot is taken yet.
  ASSERT_EQ(Login(0, nullptr, &block, nullptr, 0x4000), 1);

  auto connects = engine.CallsOf(EngineCall::kConnect);
  ASSERT_EQ(connects.size(), 1u);
  const DvrConnectBlock& sent = connects[0].connect;
  EXPECT_STREQ(sent.userName, "admin");
  EXPECT_STREQ(sent.password, "secret");
  EXPECT_STREQ(sent.address, "10.0.0.5");
  EXPECT_EQ(sent.httpPort, 8080);
  EXPECT_EQ(sent.connectOption1, 4);
  EXPECT_EQ(sent.recordingMode, 1);
  EXPECT_EQ(sent.audioWanted, 1);
  EXPECT_EQ(sent.connectOption2, 3);
  EXPECT_EQ(sent.pixelFormat, 1);
  EXPECT_EQ(sent.reconnect, 0);
  EXPECT_EQ(connects[0].code, static_cast<int>(sizeof(DvrConnectBlock)));
  EXPECT_EQ(engine.CallsOf(EngineCall::kStartStream).size(), 1u);

  // The engine's option byte 2 goes back to the caller only.
  EXPECT_EQ(block.connectOption2, 9);
  // Three values of option 2 meet here: the host sent 3, the device answered 9 and the session's
  // own record holds 0. A reconnection sends what the record holds, so the 0 matters later too.
  DvrLiveSession& record = Record(1);
  EXPECT_EQ(record.login.connectOption2, 0);
  EXPECT_EQ(record.login.deviceType, 7);
  EXPECT_EQ(record.login.recordingModeCopy, 1);
  EXPECT_EQ(record.login.pixelFormat, 1);
  EXPECT_EQ(record.login.deviceValue, 0x1f);
  EXPECT_STREQ(record.name, "Live1");
  EXPECT_EQ(record.loggedIn, 1);
  EXPECT_EQ(record.displayed, 1);
  // The host asked for audio but passed no audio-now pointer, so the session has audio and still
  // gets display mode 2. Mode 3 needs both, as the audio test further down shows.
  EXPECT_EQ(record.displayMode, 2);
  EXPECT_EQ(record.hasAudio, 1);
  // A session that is not status-only keeps a connect block of its own. It holds the device's
  // answer, hence type 7, which the host never set.
  ASSERT_NE(record.keptConnect, nullptr);
  EXPECT_EQ(record.keptConnect->deviceType, 7);

  auto ledger = TakeLedgerRecords();
  ASSERT_EQ(ledger.size(), 1u);
  // Kind 1 marks a login record; a logout writes kind 2.
  EXPECT_EQ(ledger[0].kind, 1);
  EXPECT_EQ(ledger[0].address, "10.0.0.5");
  auto recorder = TakeRecorderCalls();
  ASSERT_EQ(recorder.size(), 1u);
  EXPECT_EQ(recorder[0].function, "RecInitial");
  EXPECT_EQ(recorder[0].session, 1);
  EXPECT_EQ(recorder[0].text1, "10.0.0.5");
  EXPECT_EQ(recorder[0].text2, "Front door");
  EXPECT_EQ(recorder[0].mode, 0);  // recording mode 1
  EXPECT_EQ(SetMsgChannel(5), 5);
}

TEST_F(SessionTest, RecorderGetsTheSessionNameWhenTheDeviceHasNone) {
  // The recorder's mode is not the host's recording mode: 0 becomes 1, 1 becomes 0 and 7 becomes
  // 2. No round logs out, so each login takes another slot, and the expected name is built from
  // the number that Login returned.
  for (auto [mode, expected] : {std::pair{0, 1}, {1, 0}, {7, 2}}) {
    engine.SetDevice("10.0.0.6", FakeDevice{});
    DvrLoginParams block = HostBlock("10.0.0.6");
    block.recordingMode = static_cast<uint8_t>(mode);
    int session = Login(0, nullptr, &block, nullptr, 0);
    ASSERT_GT(session, 0);
    auto calls = TakeRecorderCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text2, "Live" + std::to_string(session));
    EXPECT_EQ(calls[0].mode, expected) << "recording mode " << mode;
  }
}

TEST_F(SessionTest, ThirtyOneCharacterTextsAreCarriedWhole) {
  engine.SetDevice(k31, FakeDevice{});
  engine.SetAnswer("http://" + k31 + ":80/cgi-bin/guest/UserInfo.cgi?action=checkip", Accepted({"1.2.3.4:80"}));
  DvrLoginParams block = HostBlock(k31, k31, k31);
  ASSERT_EQ(Login(0, nullptr, &block, nullptr, 0), 1);
  // The block is copied out, so it stays valid whatever becomes of the list that CallsOf hands
  // back.
  const DvrConnectBlock sent = engine.CallsOf(EngineCall::kConnect)[0].connect;
  EXPECT_EQ(std::string(sent.userName), k31);
  EXPECT_EQ(std::string(sent.password), k31);
  EXPECT_EQ(std::string(sent.address), k31);
  EXPECT_EQ(std::string(Record(1).login.address), k31);

  DvrClientAddressRecord client{};
  ASSERT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_CLIENT_ADDRESS, nullptr, &client), 1);
  // The credentials are user name and password joined by a colon, 31 + 1 + 31 = 63 characters
  // here, so whatever builds them needs room for more than one full-length text.
  EXPECT_EQ(engine.CallsOf(EngineCall::kCgiRequest).back().credentials, k31 + ":" + k31);
}

TEST_F(SessionTest, TextsRunningPastTheirFieldsAreRefused) {
  for (size_t field : {offsetof(DvrLoginParams, address), offsetof(DvrLoginParams, userName),
                       offsetof(DvrLoginParams, password)}) {
    DvrLoginParams block = HostBlock("10.0.0.7");
    // Filling DVR_LOGIN_TEXT_SIZE bytes leaves no terminating zero in that span. The block is
    // built anew each round, so just one of the three texts is bad at a time and each check is
    // tested by itself.
    std::memset(reinterpret_cast<char*>(&block) + field, 'x', DVR_LOGIN_TEXT_SIZE);
    EXPECT_EQ(Login(0, nullptr, &block, nullptr, 0), 0) << "field at " << field;
  }
  // The refusal comes before the engine is asked to connect, and it leaves no session behind in
  // slot 1.
  EXPECT_TRUE(engine.CallsOf(EngineCall::kConnect).empty());
  EXPECT_EQ(GetLoginParams(1), nullptr);
}

TEST_F(SessionTest, TheSeventeenthLoginFindsNoSlot) {
  for (int i = 1; i <= 16; ++i) ASSERT_EQ(LoginDevice("10.1.0." + std::to_string(i), 7), i);
  EXPECT_EQ(LoginDevice("10.1.0.17", 7), 0);
  // The seventeenth login is turned down before the engine hears of it, so the count stays at the
  // 16 that succeeded.
  EXPECT_EQ(engine.CallsOf(EngineCall::kConnect).size(), 16u);
  ASSERT_EQ(Logout(5), 1);
  EXPECT_EQ(LoginDevice("10.1.0.17", 7), 5);  // the lowest free slot
}

TEST_F(SessionTest, FailedConnectionsFreeTheSlot) {
  engine.QueueConnectResults({-3});
  // A negative connect result is handed to the caller unchanged. The engine never accepted the
  // connection, so there is nothing to disconnect.
  EXPECT_EQ(LoginDevice("10.2.0.1", 7), -3);
  EXPECT_EQ(GetLoginParams(1), nullptr);
  EXPECT_TRUE(engine.CallsOf(EngineCall::kDisconnect).empty());

  // Here the connect succeeds and starting the stream fails. Login must then undo the connect
  // itself, because the caller gets 0 and has no session number to log out with.
  engine.QueueStartResults({0});
  EXPECT_EQ(LoginDevice("10.2.0.1", 7), 0);
  EXPECT_EQ(GetLoginParams(1), nullptr);
  // The device had accepted the connection: it is closed again.
  EXPECT_EQ(engine.CallsOf(EngineCall::kDisconnect).size(), 1u);

  // A positive answer other than 1 is a failure, not a session number.
  engine.QueueConnectResults({5});
  // Were the 5 passed through, the caller would take it for session 5, which does not exist.
  EXPECT_EQ(LoginDevice("10.2.0.1", 7), 0);
  // This has to come before the last login, which succeeds and would add a record. None of the
  // three failures may be logged, and the 1 returned next shows that each of them gave slot 1
  // back.
  EXPECT_TRUE(TakeLedgerRecords().empty());
  EXPECT_EQ(LoginDevice("10.2.0.1", 7), 1);
}

// Which configuration requests each device family gets at login.
TEST_F(SessionTest, EachDeviceFamilyGetsItsLoginQueries) {
  const std::string base = "http://10.3.0.1:80/cgi-bin/user/Config.cgi?action=get&category=";
  // The URLs are compared in order: Misc, Display, then the channels counting up from 1. Four
  // cameras make 6 requests, eight make 10 and sixteen make 18.
  auto cameras = [&](int n) {
    std::vector<std::string> urls = {base + "DVR.Misc.*", base + "DVR.Display.*"};
    for (int c = 1; c <= n; ++c) urls.push_back(base + "DVR.Camera.CH" + std::to_string(c) + ".*");
    return urls;
  };
  struct Case {
    uint16_t type;
    std::vector<std::string> urls;
  } cases[] = {
      {2, {base + "Camera.System.*"}}, {24, {base + "Camera.System.*"}}, {22, {}}, {23, {}}, {35, {}},
      {31, cameras(4)},                {39, cameras(16)},                {40, cameras(8)}, {7, {}},
  };
  for (const Case& c : cases) {
    // Without this the URLs of the earlier types would still be in the list. The logout at the end
    // of the round does the same for the slot, so that every type is checked on session 1.
    engine.ClearCalls();
    ASSERT_EQ(LoginDevice("10.3.0.1", c.type), 1) << "type " << c.type;
    EXPECT_EQ(engine.RequestedUrls(), c.urls) << "type " << c.type;
    for (const EngineCall& call : engine.CallsOf(EngineCall::kCgiRequest)) EXPECT_EQ(call.credentials, "admin:secret");
    DvrLiveSession& record = Record(1);
    bool titled = c.type == 31 || c.type == 39 || c.type == 40;
    // Types 23 and 35 get a block without sending any query, so a non-null deviceBlock does not
    // prove that it holds titles. The cast below is therefore made for the titled types alone.
    EXPECT_EQ(record.deviceBlock != nullptr, titled || c.type == 23 || c.type == 35) << "type " << c.type;
    if (titled) {
      EXPECT_EQ(record.login.titlePosition, 1);
      EXPECT_EQ(static_cast<DvrTitleBlock*>(record.deviceBlock)->view, c.type == 31 ? 1 : 0);
    }
    ASSERT_EQ(Logout(1), 1);
  }
}

TEST_F(SessionTest, CameraTitleSettingsComeFromCameraSystem) {
  const std::string url = "http://10.4.0.1:80/cgi-bin/user/Config.cgi?action=get&category=Camera.System.*";
  // Each row gives the device's reply and the stored result. PRESET turns the title off, while ALL
  // and CAMERA turn it on. U-LX gives position 0 although it begins like U, which gives 1, so a
  // name is not accepted for its first letter.
  struct Case {
    std::vector<std::string> lines;
    uint8_t show;
    uint8_t position;
    std::string title;
  } cases[] = {
      {{"Camera.System.Display=PRESET", "Camera.System.Position=D-R", "Camera.System.Title=Gate"}, 0, 4, "Gate"},
      {{"Camera.System.Display=ALL", "Camera.System.Position=U"}, 1, 1, ""},
      {{"Camera.System.Display=CAMERA", "Camera.System.ID=3"}, 1, 1, ""},
      {{"Camera.System.Position=U-LX"}, 0, 0, ""},
  };
  for (const Case& c : cases) {
    engine.SetAnswer(url, Accepted(c.lines));
    ASSERT_EQ(LoginDevice("10.4.0.1", 3), 1);
    EXPECT_EQ(Record(1).login.titleShow, c.show) << c.lines[0];
    EXPECT_EQ(Record(1).login.titlePosition, c.position) << c.lines[0];
    EXPECT_EQ(std::string(Record(1).login.cameraTitle), c.title) << c.lines[0];
    // Logging out frees slot 1, which the next round's login expects to get.
    Logout(1);
  }
  // A failed query leaves the defaults; the login still succeeds.
  engine.SetAnswer(url, "-1\n");
  ASSERT_EQ(LoginDevice("10.4.0.1", 3), 1);
  EXPECT_EQ(Record(1).login.titleShow, 0);
  EXPECT_EQ(Record(1).login.titlePosition, 0);
}

TEST_F(SessionTest, TitledDvrKeepsItsDateFormatTitleDisplayAndCameraTitles) {
  const std::string base = "http://10.5.0.1:80/cgi-bin/user/Config.cgi?action=get&category=";
  engine.SetAnswer(base + "DVR.Misc.*", Accepted({"DVR.Misc.DateFormat=2"}));
  engine.SetAnswer(base + "DVR.Display.*", Accepted({"DVR.Display.Title=ON"}));
  engine.SetAnswer(base + "DVR.Camera.CH1.*", Accepted({"DVR.Camera.CH1.Title=Entrance hall camera"}));
  engine.SetAnswer(base + "DVR.Camera.CH3.*", Accepted({"DVR.Camera.CH3.Title=Yard"}));
  ASSERT_EQ(LoginDevice("10.5.0.1", 31), 1);
  auto* titles = static_cast<DvrTitleBlock*>(Record(1).deviceBlock);
  EXPECT_EQ(titles->dateFormat, 2);
  EXPECT_EQ(titles->titleDisplay, 1);
  // Channel numbers start at 1 and the array at 0, so CH1 is titles[0] and CH3 is titles[2]. CH2
  // has no title set, which leaves its entry empty and does not keep CH3 from being read.
  EXPECT_STREQ(titles->titles[0], "Entrance hall c");  // cut to 15 characters
  EXPECT_STREQ(titles->titles[1], "");
  EXPECT_STREQ(titles->titles[2], "Yard");
  EXPECT_EQ(titles->view, 1);
}

TEST_F(SessionTest, LogoutDisconnectsLogsAndFreesTheSlot) {
  ASSERT_EQ(LoginDevice("10.6.0.1", 7), 1);
  // This drops the login's own record, so that the one found after the logout can only be the
  // logout's.
  TakeLedgerRecords();
  EXPECT_EQ(Logout(1), 1);
  EXPECT_EQ(GetLoginParams(1), nullptr);
  auto disconnects = engine.CallsOf(EngineCall::kDisconnect);
  ASSERT_EQ(disconnects.size(), 1u);
  EXPECT_EQ(disconnects[0].session, 1);
  auto ledger = TakeLedgerRecords();
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0].kind, 2);
  EXPECT_EQ(ledger[0].address, "10.6.0.1");
  // A second logout of the same session, session 0 and a number beyond the 16 slots are all
  // answered with 0.
  EXPECT_EQ(Logout(1), 0);
  EXPECT_EQ(Logout(0), 0);
  EXPECT_EQ(Logout(200), 0);
}

// A lost session is still connected in the engine (its threads, sockets and
// decoders) until it is disconnected, so its logout must disconnect it.
TEST_F(SessionTest, LogoutOfALostSessionDisconnectsItInTheEngine) {
  engine.SetReconnectResult(0);  // the device stays away
  for (int cycle = 0; cycle < 100; ++cycle) {
    ASSERT_EQ(LoginDevice("10.6.0.2", 7), 1) << cycle;
    ASSERT_TRUE(engine.ReportError(1, -1)) << cycle;
    // The check may run before or after a reconnection attempt by the worker. It holds either way
    // because the attempts fail; a successful one would set lost back to 0.
    ASSERT_EQ(Record(1).lost, 1) << cycle;
    ASSERT_EQ(Logout(1), 1) << cycle;
    ASSERT_FALSE(engine.Connected(1)) << cycle;
  }
  const auto disconnects = engine.CallsOf(EngineCall::kDisconnect);
  // There is exactly one disconnect per cycle, so neither the loss itself nor a failed
  // reconnection attempt may add one.
  EXPECT_EQ(disconnects.size(), 100u);
  for (int session = 1; session <= 16; ++session) EXPECT_FALSE(engine.Connected(session)) << session;
}

TEST_F(SessionTest, StartRunSwitchesTheDisplayAndFlipsTheImage) {
  DvrLoginParams block = HostBlock("10.7.0.1");
  engine.SetDevice("10.7.0.1", FakeDevice{});
  ASSERT_EQ(Login(0, nullptr, &block, nullptr, 0), 1);
  // The flag is set in the stored session after the login, because StartRun takes it from there
  // and sends it to the engine as the image flip control.
  Record(1).login.imageFlip = 1;
  int user = 0;
  DvrCallbackPair display{[](void*, const DvrDisplayRecord*) { return 0; }, &user};
  StartRun(1, &display, nullptr);
  EXPECT_EQ(Record(1).running, 1);
  EXPECT_EQ(Record(1).firstFrame, 1);
  // The session keeps the caller's pointer itself, so what it points to must live as long as the
  // callback may be used.
  EXPECT_EQ(Record(1).displayUser, &user);
  auto switches = engine.CallsOf(EngineCall::kSwitchDisplay);
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0].code, 2);
  auto controls = engine.CallsOf(EngineCall::kControl);
  ASSERT_EQ(controls.size(), 1u);
  EXPECT_EQ(controls[0].code, DVR_CONTROL_IMAGE_FLIP);
  EXPECT_EQ(controls[0].value, 1);
  StartRun(9, &display, nullptr);  // no such session: nothing
  EXPECT_EQ(engine.CallsOf(EngineCall::kSwitchDisplay).size(), 1u);
}

TEST_F(SessionTest, AudioWantedAndAudioNowMakeTheAudioSession) {
  engine.SetDevice("10.8.0.1", FakeDevice{});
  DvrLoginParams block = HostBlock("10.8.0.1");
  block.audioWanted = 1;
  int now = 1;
  ASSERT_EQ(Login(0, nullptr, &block, &now, 0), 1);
  EXPECT_EQ(Record(1).displayMode, 3);
  EXPECT_EQ(Record(1).hasAudio, 1);
  // Audio-now is still 1, but wanted is 2 instead of 1. The session then has no audio, and
  // audio-now alone does not bring display mode 3.
  block.audioWanted = 2;
  ASSERT_EQ(Login(0, nullptr, &block, &now, 0), 2);
  EXPECT_EQ(Record(2).displayMode, 2);
  EXPECT_EQ(Record(2).hasAudio, 0);
}

TEST_F(SessionTest, StoredLoginDataCanBeReadAndTheAddressChanged) {
  ASSERT_EQ(LoginDevice("10.9.0.1", 7), 1);
  DvrLiveSession* record = GetLoginParams(1);
  ASSERT_NE(record, nullptr);
  DvrLoginParams moved = HostBlock("10.9.0.99", "other", "other", 8081);
  // The returned pointer is the live record, not a copy, so the change can be read through the
  // pointer fetched before it.
  EXPECT_EQ(SetLoginParams(1, &moved), record);
  EXPECT_STREQ(record->login.address, "10.9.0.99");
  EXPECT_EQ(record->login.httpPort, 8081);
  EXPECT_STREQ(record->login.userName, "admin");  // only address and port change
  EXPECT_EQ(SetLoginParams(2, &moved), nullptr);

  DvrConnectBlock copy{};
  EXPECT_EQ(GetLoginGetParams(1, &copy), 1);
  EXPECT_EQ(std::memcmp(&copy, record->keptConnect, sizeof copy), 0);
  EXPECT_EQ(GetLoginGetParams(2, &copy), 0);
  EXPECT_EQ(GetLoginGetParams(1, nullptr), 0);

  // A later reconnection goes to the new address.
  engine.ClearCalls();
  // With a session number and no host block, Login reconnects from the stored data. The calls were
  // cleared first, since entry 0 would otherwise be the original connect to the old address.
  ASSERT_EQ(Login(1, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_STREQ(engine.CallsOf(EngineCall::kConnect)[0].connect.address, "10.9.0.99");
}

TEST_F(SessionTest, StatusOnlySessionHasAnEventRecordAndNoKeptBlock) {
  engine.SetDevice("10.10.0.1", FakeDevice{});
  DvrLoginParams block = HostBlock("10.10.0.1");
  block.statusOnly = 1;
  ASSERT_EQ(Login(0, nullptr, &block, nullptr, 0), 1);
  EXPECT_EQ(engine.CallsOf(EngineCall::kConnect)[0].connect.statusOnly, 1);
  EXPECT_NE(Record(1).deviceBlock, nullptr);
  EXPECT_EQ(Record(1).keptConnect, nullptr);
  DvrConnectBlock copy{};
  // The session exists, yet there is no block to copy. A 0 from this call therefore does not mean
  // that the session is missing.
  EXPECT_EQ(GetLoginGetParams(1, &copy), 0);
  EXPECT_TRUE(engine.RequestedUrls().empty());
}

TEST_F(SessionTest, ReconnectionSendsTheSessionsOwnBlock) {
  FakeDevice device;
  device.deviceType = 39;
  device.connectOption2 = 6;
  engine.SetDevice("10.11.0.1", device);
  DvrLoginParams block = HostBlock("10.11.0.1");
  block.connectOption2 = 4;
  ASSERT_EQ(Login(0, nullptr, &block, nullptr, 0), 1);
  // Each row is view kind, stored value and value sent. Kind 0 sends the 12 as it is, kind 3 sends
  // -3 in its place and kind 9 sends 0.
  for (auto [kind, value, expected] : {std::tuple{0, 12, 12}, {3, 12, -3}, {9, 12, 0}}) {
    Record(1).login.viewKind = kind;
    Record(1).login.viewValue = value;
    engine.ClearCalls();
    ASSERT_EQ(Login(1, nullptr, nullptr, nullptr, 0), 1);
    const DvrConnectBlock sent = engine.CallsOf(EngineCall::kConnect)[0].connect;
    EXPECT_EQ(sent.reconnect, 1);
    EXPECT_EQ(sent.connectOption2, 0);  // the session's own block keeps 0 there
    EXPECT_EQ(sent.viewValue, expected) << "view kind " << kind;
    EXPECT_TRUE(engine.RequestedUrls().empty());  // no login queries again
  }
  auto relogged = MessagesWithId(ONWATCH_MSG_SESSION(1));
  // The three reconnections each post one message and the first login posts none, whereas the log
  // counts all four, 1 + 3.
  ASSERT_EQ(relogged.size(), 3u);
  EXPECT_EQ(relogged[0].wParam, static_cast<WPARAM>(ONWATCH_SESSION_RELOGGED));
  EXPECT_EQ(relogged[0].lParam, reinterpret_cast<LPARAM>(&Record(1)));
  EXPECT_EQ(TakeLedgerRecords().size(), 4u);  // every login is logged
}

}  // namespace
}  // namespace onwatch::testing
