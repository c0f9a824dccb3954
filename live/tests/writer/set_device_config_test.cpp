// SetDeviceConfig: the write codes of settings, users and state, on the exact
// requests the device receives, the session updates after success, and the
// writes refused before anything is sent.
#include <gtest/gtest.h>

#include <cstring>

#include "live/tests/writer/writer_fixture.h"

namespace onwatch::testing {
namespace {

// Logs sessions in with chosen device types, fills the host's structure for one write code at a
// time and compares the exact request that SetDeviceConfig produces. Accepted requests are checked
// with Writes, and input that must fail before any traffic with RefusesUnsent. State that outlives
// a write, such as the password, the channel table and the baud rates, is read back through Record
// and Connect after refused and accepted answers. Order counts within a test, because later steps
// reuse the structure, the canned answers and the session state left by earlier ones.
std::string Groups(int first, int last) {
  std::string items;
  // Both ends are included and the numbers are 1-based, as in the device's item names: Groups(3,
  // 3) gives one group of four items, Groups(1, 4) gives sixteen.
  for (int c = first; c <= last; ++c) {
    const std::string ch = "&DVR.Camera.CH" + std::to_string(c);
    // The values 1 to 4 match the colour structure built in the loop below, so a swapped field
    // shows up as a different request.
    items += ch + ".Brightness=1" + ch + ".Contrast=2" + ch + ".Hue=3" + ch + ".Sue=4";
  }
  return items;
}

class SetDeviceConfigTest : public WriterTest {};

// A channel of -1 asks for every channel, and then the device type and the reported count decide
// how many groups are sent. A type that is neither DVR nor camera is refused, while the camera
// type 2 ignores the channel number 5 and writes its single Video.I0 group.
TEST_F(SetDeviceConfigTest, ColourForOneChannelOrEveryChannelOfTheDevice) {
  struct Case {
    uint16_t type;
    // Handed to LoginDevice as the count the device reports. It matters for types without a
    // channel class (39 with 6 gives six groups) and where it differs from the class (7 with 16
    // gives four).
    int32_t reportedChannels;
    // 0-based here but 1-based in the request, so 2 becomes CH3 and 16 would be CH17, which is
    // refused.
    int32_t channel;
    std::string items;  // empty: refused before sending
  } cases[] = {
      {9, 0, 2, Groups(3, 3)},        // 0-based channel 2 is channel 3
      {9, 0, -1, Groups(1, 16)},      // 16-channel class
      {19, 0, -1, Groups(1, 8)},      // 8-channel class
      {37, 0, -1, Groups(1, 4)},      // 4-channel class
      {39, 6, -1, Groups(1, 6)},      // no class: the reported count
      {7, 16, -1, Groups(1, 4)},      // the smaller of count and class decides
      {39, 0, -1, ""},                // neither: refused
      {39, 17, -1, ""},
      {9, 0, 16, ""},                 // there is no channel 17
      {2, 0, 5, "&Video.I0.Brightness=1&Video.I0.Contrast=2&Video.I0.Hue=3&Video.I0.Saturation=4"},
      {0, 0, 0, ""},                  // neither DVR nor camera
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " count " << c.reportedChannels << " channel " << c.channel);
    const int session = LoginDevice(c.type, {}, kDeviceAddress, c.reportedChannels);
    DvrColourWrite colour{c.channel, 1, 2, 3, 4};
    if (c.items.empty()) {
      EXPECT_TRUE(RefusesUnsent(session, ONWATCH_WRITE_COLOUR, &colour));
    } else {
      EXPECT_TRUE(Writes(session, ONWATCH_WRITE_COLOUR, &colour, {"user/Config.cgi?action=set" + c.items}));
    }
    // Each case needs a login with its own type and count, so the session is given back before the
    // next one starts.
    Logout(static_cast<unsigned char>(session));
  }
}

TEST_F(SetDeviceConfigTest, ClockWithAndWithoutSeconds) {
  const int session = LoginDevice(9);
  // The day is the fourth number of the time, 14. The third, 3, and the last, 250, have no item in
  // either request.
  DvrClockWrite clock{1, {2009, 7, 3, 14, 8, 5, 9, 250}};
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_CLOCK, &clock,
                     {"supervisor/Time.cgi?action=set&year=2009&month=7&day=14&hour=8&minute=5&second=9"}));
  // The structure still holds second 9, so its absence from the next request comes from this flag
  // alone.
  clock.withSeconds = 0;
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_CLOCK, &clock,
                     {"supervisor/Time.cgi?action=set&year=2009&month=7&day=14&hour=8&minute=5"}));
}

// The exact call is checked by hand because success here does not depend on an accepting body: a
// "-1" answer still returns 1.
TEST_F(SetDeviceConfigTest, AudioChannelNeedsOnlyAnAnswer) {
  const int session = LoginDevice(2);
  const std::string url = "http://10.70.0.1:80/OPTION:SET_PARAMETER&audio_ch=2";
  int32_t channel = 2;
  engine.SetAnswer(url, "-1\n");  // a refusal still counts: the engine answered
  EXPECT_EQ(SetDeviceConfig(session, ONWATCH_WRITE_AUDIO_CHANNEL, &channel), 1);
  EXPECT_EQ(engine.RequestedUrls(), std::vector<std::string>{url});
  // The last argument makes the engine call itself fail, which is the one outcome this write
  // reports as 0.
  engine.SetAnswer(url, "", 0);
  EXPECT_EQ(SetDeviceConfig(session, ONWATCH_WRITE_AUDIO_CHANNEL, &channel), 0);
}

TEST_F(SetDeviceConfigTest, UserTextsArePercentEncoded) {
  const int session = LoginDevice(2);
  DvrUserWrite user{};
  SetText(user.userName, "a b&c");
  // Sent unencoded, this password would end at the "&" and add a second grp item to the query.
  // Encoded as p%3D1%25%26grp%3DSUPERVISOR it stays one value.
  SetText(user.password, "p=1%&grp=SUPERVISOR");
  SetText(user.group, "POWER USER");
  SetText(user.lifetime, "1 HOUR");
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_ADD_USER, &user,
                     {"supervisor/PwdGrp.cgi?action=add&user=a%20b%26c&pwd=p%3D1%25%26grp%3DSUPERVISOR"
                      "&grp=POWER%20USER&lifetime=1%20HOUR"}));
  // Deleting takes only the user name, although the other texts of the structure are still filled.
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_DELETE_USER, &user, {"supervisor/PwdGrp.cgi?action=del&user=a%20b%26c"}));
  // Both settings are plain int32_t values passed by address. The number goes out as it is, while
  // the anonymous flag is turned into a name: 1 gives ENABLE, 0 gives DISABLE.
  int32_t maxUsers = 7, anonymous = 1;
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_MAX_USERS, &maxUsers, {"supervisor/PwdGrp.cgi?action=update&max_user=7"}));
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_ANONYMOUS_LOGIN, &anonymous,
                     {"supervisor/PwdGrp.cgi?action=update&AnonymousLogin=ENABLE"}));
  anonymous = 0;
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_ANONYMOUS_LOGIN, &anonymous,
                     {"supervisor/PwdGrp.cgi?action=update&AnonymousLogin=DISABLE"}));
}

// The session's own user, named in another letter case, gets a password that
// differs from the old one only in letter case: the session must use it.
TEST_F(SetDeviceConfigTest, OwnPasswordChangeIsUsedByTheFollowingRequests) {
  const int session = LoginDevice(2);
  DvrUserWrite user{};
  SetText(user.userName, "ADMIN");
  SetText(user.password, "Secret");
  SetText(user.group, "SUPERVISOR");
  SetText(user.lifetime, "INFINITE");
  const std::string update = "supervisor/PwdGrp.cgi?action=update&user=ADMIN&pwd=Secret&grp=SUPERVISOR&lifetime=INFINITE";

  engine.SetAnswer(kBase + update, "-1\n");  // refused: the session keeps its password
  EXPECT_EQ(SetDeviceConfig(session, ONWATCH_WRITE_UPDATE_USER, &user), 0);
  EXPECT_STREQ(Record(session).login.password, "secret");

  // An ASSERT, because the checks below on the stored password and the credentials make sense only
  // once the device has accepted the change.
  ASSERT_TRUE(Writes(session, ONWATCH_WRITE_UPDATE_USER, &user, {update}));
  EXPECT_STREQ(Record(session).login.password, "Secret");
  // A second, unrelated write is needed: the new password becomes visible to the device only in
  // the credentials of a later request.
  Accept({"supervisor/Time.cgi?action=sync"});
  EXPECT_EQ(SetDeviceConfig(session, ONWATCH_WRITE_TIME_SYNC, nullptr), 1);
  // Only the password is taken over. The user part stays "admin" as it was at login and does not
  // become the "ADMIN" of the update.
  EXPECT_EQ(engine.CallsOf(EngineCall::kCgiRequest).back().credentials, "admin:Secret");

  // Another user's password is not the session's.
  SetText(user.userName, "guest");
  SetText(user.password, "other");
  ASSERT_TRUE(Writes(session, ONWATCH_WRITE_UPDATE_USER, &user,
                     {"supervisor/PwdGrp.cgi?action=update&user=guest&pwd=other&grp=SUPERVISOR&lifetime=INFINITE"}));
  EXPECT_STREQ(Record(session).login.password, "Secret");
}

TEST_F(SetDeviceConfigTest, TimeServerSearchStartAndFixedCommands) {
  const int session = LoginDevice(30);
  // The offset is signed and must reach the request with its minus sign, as -300.
  DvrTimeServerWrite server{1, -300, {}};
  // The slash and the blank are encoded (%2F and %20), unlike the raw path below, whose blank goes
  // out untouched.
  SetText(server.serverName, "pool.ntp.org/x y");
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_TIME_SERVER, &server,
                     {"user/Config.cgi?action=set&Network.SNTP.GMT=1&Network.SNTP.GMTOffset=-300"
                      "&Network.SNTP.ServerName=pool.ntp.org%2Fx%20y"}));
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_CLEAR_EVENT_LOG, nullptr,
                     {"supervisor/Log.cgi?action=query&type=event_log&command=clean"}));
  char path[] = "supervisor/Anything.cgi?x=1&y=a b";  // sent as the host wrote it
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_RAW_PATH, path, {path}));

  // With kind 0 the request is a playback: it names disk 2 but not channel 5, and the empty item
  // between hdd_num and start_time belongs to the expected text. The time 2010, 1, 0, 2, 3, 4, 5,
  // 0 becomes "2010 1 2 3 4 5", without its third and last numbers and with its blanks unencoded.
  DvrSearchStartWrite search{2, 5, 0, 0, {2010, 1, 0, 2, 3, 4, 5, 0}};
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_SEARCH_START, &search,
                     {"supervisor/NetworkBk.cgi?action=playback&hdd_num=2&&start_time=2010 1 2 3 4 5"}));
  // Kinds 1 and 2 both become an event search that includes the channel. They differ only in the
  // event name, alarm or motion.
  search.kind = 1;
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_SEARCH_START, &search,
                     {"supervisor/NetworkBk.cgi?action=event_search&hdd_num=2&event=alarm&channel=5"
                      "&start_time=2010 1 2 3 4 5"}));
  search.kind = 2;
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_SEARCH_START, &search,
                     {"supervisor/NetworkBk.cgi?action=event_search&hdd_num=2&event=motion&channel=5"
                      "&start_time=2010 1 2 3 4 5"}));
  // The first kind without a request of its own, so it is refused and not treated as a playback.
  search.kind = 3;
  EXPECT_TRUE(RefusesUnsent(session, ONWATCH_WRITE_SEARCH_START, &search));
}

TEST_F(SetDeviceConfigTest, DvrMotionDetectionByTypeAndSelection) {
  DvrDvrConfig config{};
  // The channel to write is 1-based while the array is 0-based, so channel 2 takes its values from
  // detection[1].
  config.detectionWriteChannel = 2;
  // Seven bits for seven items, in request order: Detect is 0x1, Alarm 0x20 and MaskArea 0x40.
  config.detectionWriteSelection = 0x7F;
  DvrMotionDetection& d = config.detection[1];
  d = {1, 10, 20, 30, 40, 1, {}};
  // The 24 mask words are sent in lowercase hexadecimal without padding: 10 becomes a, 16 becomes
  // 10, and the last word, 0xABC, becomes abc.
  for (int i = 0; i < 24; ++i) d.maskArea[i] = i == 23 ? 0xABC : i;
  std::string mask = "0,1,2,3,4,5,6,7,8,9,a,b,c,d,e,f,10,11,12,13,14,15,16,abc";
  // The request is split around its fourth item because only that name depends on the type:
  // Threshold for 39, TS for 9, with the same value 30.
  const std::string common = "user/Config.cgi?action=set&DVR.Detection.CH2.Detect=ON&DVR.Detection.CH2.LS=10"
                             "&DVR.Detection.CH2.SS=20";
  const std::string tail = "&DVR.Detection.CH2.RE=40&DVR.Detection.CH2.Alarm=N.O.&DVR.Detection.CH2.MaskArea=" + mask;

  int session = LoginDevice(39);
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_MOTION_DETECTION, &config,
                     {common + "&DVR.Detection.CH2.Threshold=30" + tail}));
  Logout(static_cast<unsigned char>(session));

  session = LoginDevice(9);
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_MOTION_DETECTION, &config, {common + "&DVR.Detection.CH2.TS=30" + tail}));
  // An alarm outside its names gives no item; Detect off.
  d.detect = 0;
  d.alarm = 7;
  // 0x21 selects Detect (0x1) and Alarm (0x20). Alarm 7 has no name and drops out, yet the write
  // still goes ahead with the one item left.
  config.detectionWriteSelection = 0x21;
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_MOTION_DETECTION, &config,
                     {"user/Config.cgi?action=set&DVR.Detection.CH2.Detect=OFF"}));
  // The values on either side of the valid range 1 to 16. Because the number is reduced by one to
  // index the array, 0 would point before its first entry.
  for (int32_t bad : {0, 17}) {
    config.detectionWriteChannel = bad;
    EXPECT_TRUE(RefusesUnsent(session, ONWATCH_WRITE_MOTION_DETECTION, &config));
  }
  config.detectionWriteChannel = 2;
  config.detectionWriteSelection = 0x80;  // selects nothing known
  EXPECT_TRUE(RefusesUnsent(session, ONWATCH_WRITE_MOTION_DETECTION, &config));
}

TEST_F(SetDeviceConfigTest, CameraMotionDetectionMaskCountsByType) {
  DvrCameraConfig camera{};
  // Three items: the mask, the sensitivity and LS.
  camera.detectionWriteSelection = 0x7;
  camera.detectionSensitivity = 5;
  camera.detectionLs = 6;
  // Filled to the larger count, so that a type taking 38 entries shows that the remaining 12 are
  // left out.
  for (int i = 0; i < 50; ++i) camera.detectionMaskArea[i] = 255;
  auto mask = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += i + 1 < count ? "ff," : "ff";
    return text;
  };
  // Types 22, 23 and 32 send 38 mask entries, types 35 and 2 send 50.
  for (auto [type, count] : {std::pair{22, 38}, {23, 38}, {32, 38}, {35, 50}, {2, 50}}) {
    SCOPED_TRACE(type);
    const int session = LoginDevice(static_cast<uint16_t>(type));
    EXPECT_TRUE(Writes(session, ONWATCH_WRITE_MOTION_DETECTION, &camera,
                       {"user/Config.cgi?action=set&Camera.Detection.MaskArea=" + mask(count) +
                        "&Camera.Detection.Sensitivity=5&Camera.Detection.LS=6"}));
    Logout(static_cast<unsigned char>(session));
  }
  // The selection and the values are the same ones accepted above, so the refusal is due to the
  // type alone.
  const int other = LoginDevice(50);
  EXPECT_TRUE(RefusesUnsent(other, ONWATCH_WRITE_MOTION_DETECTION, &camera));
}

TEST_F(SetDeviceConfigTest, AttachedDeviceWriteUpdatesTheChannelTable) {
  const int session = LoginDevice(9, [](DvrConnectBlock& block) {
    // The connect block's channel table is indexed by the 1-based channel number, so entry 3
    // belongs to CH3. The same channel is devices[2] in the configuration and ptzBaudRates[2] in
    // the session record. It starts with kind 0 and address 9.
    block.channels[3] = {0, 9, {}};
  });
  DvrDvrConfig config{};
  config.deviceWriteChannel = 3;
  DvrAttachedDevice& device = config.devices[2];
  // Type 1 is PTZ, the ID is 7, protocol 1 is NORMAL and rate 3 is 38400.
  device = {1, {}, 7, 1, 3};

  // 0x5 is the type (0x1) and the protocol (0x4). The ID (0x2) and the rate (0x8) stay out of the
  // request, and the address in the table keeps its 9.
  config.deviceWriteSelection = 0x5;
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_ATTACHED_DEVICE, &config,
                     {"user/Config.cgi?action=set&DVR.Device.CH3.DeviceType=PTZ&DVR.Device.CH3.Protocol=NORMAL"}));
  // The kind follows from the protocol: 11 for protocol 1 here, 18 for protocol 0 below.
  EXPECT_EQ(Connect(session).channels[3].cameraKind, 11);
  EXPECT_EQ(Connect(session).channels[3].ptzAddress, 9);  // not selected

  config.deviceWriteSelection = 0xF;
  device.protocol = 0;
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_ATTACHED_DEVICE, &config,
                     {"user/Config.cgi?action=set&DVR.Device.CH3.DeviceType=PTZ&DVR.Device.CH3.ID=7"
                      "&DVR.Device.CH3.Protocol=P-D&DVR.Device.CH3.Rate=38400"}));
  EXPECT_EQ(Connect(session).channels[3].cameraKind, 18);
  EXPECT_EQ(Connect(session).channels[3].ptzAddress, 7);
  // The record keeps the rate's index, 3, and not the 38400 that was sent.
  EXPECT_EQ(Record(session).ptzBaudRates[2], 3);

  // A refused write changes nothing; a camera clears the kind.
  device.deviceType = 0;
  // The type alone is selected, so the kind must be cleared without any protocol being written.
  config.deviceWriteSelection = 0x1;
  engine.SetAnswer(kBase + "user/Config.cgi?action=set&DVR.Device.CH3.DeviceType=CAMERA", "401\n");
  EXPECT_EQ(SetDeviceConfig(session, ONWATCH_WRITE_ATTACHED_DEVICE, &config), 0);
  EXPECT_EQ(Connect(session).channels[3].cameraKind, 18);
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_ATTACHED_DEVICE, &config,
                     {"user/Config.cgi?action=set&DVR.Device.CH3.DeviceType=CAMERA"}));
  EXPECT_EQ(Connect(session).channels[3].cameraKind, 0);

  // Protocol and rate outside their names: no items, no table change.
  device = {1, {}, 7, 5, 9};
  // 0xC selects only the protocol and the rate. Neither 5 nor 9 has a name, so the write goes out
  // bare and still succeeds, while the kind stays 0 and the rate index stays 3.
  config.deviceWriteSelection = 0xC;
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_ATTACHED_DEVICE, &config, {"user/Config.cgi?action=set"}));
  EXPECT_EQ(Connect(session).channels[3].cameraKind, 0);
  EXPECT_EQ(Record(session).ptzBaudRates[2], 3);
}

TEST_F(SetDeviceConfigTest, FilterItemsBySelection) {
  const int session = LoginDevice(2);
  DvrNetworkFilter filter{};
  // Six bits for six items, from ErrorCount (0x1) to Input.Rules (0x20).
  filter.writeSelection = 0x3F;
  filter.errorCount = 3;
  filter.errorLocktime = 5;  // minutes; the device counts seconds
  filter.icmp8 = 1;
  filter.enabled = 0;
  filter.inputPolicy = 1;
  SetText(filter.inputRules, "10.0.0.0/8;192.168.1.5");
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_FILTER, &filter,
                     {"user/Config.cgi?action=set&Network.Filter.ErrorCount=3&Network.Filter.ErrorLocktime=300"
                      "&Network.Filter.ICMP8=ENABLE&Network.Filter.Enabled=NO&Network.Filter.Input.Policy=ALLOW"
                      "&Network.Filter.Input.Rules=10.0.0.0%2F8%3B192.168.1.5"}));
  // 0x1C is ICMP8, Enabled and Input.Policy, each now holding the opposite value to show its other
  // name. The counts and the rules are still filled but no longer sent.
  filter.writeSelection = 0x1C;
  filter.icmp8 = 0;
  filter.enabled = 1;
  filter.inputPolicy = 0;
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_FILTER, &filter,
                     {"user/Config.cgi?action=set&Network.Filter.ICMP8=DISABLE&Network.Filter.Enabled=YES"
                      "&Network.Filter.Input.Policy=DENY"}));
  filter.writeSelection = 0x20;
  std::memset(filter.inputRules, 'r', sizeof filter.inputRules);  // unterminated
  EXPECT_TRUE(RefusesUnsent(session, ONWATCH_WRITE_FILTER, &filter));
  // An empty selection is refused here, whereas a selected item with an unknown value in the
  // attached device write still sends the bare request.
  filter.writeSelection = 0;
  EXPECT_TRUE(RefusesUnsent(session, ONWATCH_WRITE_FILTER, &filter));
}

TEST_F(SetDeviceConfigTest, DevicePropertyGoesToTheEngine) {
  const int session = LoginDevice(2);
  DvrLiveSession& record = Record(session);
  // Both are copies. The record is held by reference and changes with the session, so the
  // comparisons below need the values from before the write.
  const DvrConnectBlock before = Connect(session);
  const DvrLoginParams loginBefore = record.login;

  // 255 keeps the stored byte. The engine is still called and receives the 255, but neither the
  // login nor the connect block may change.
  DvrDevicePropertyWrite keep{255, 255};
  EXPECT_EQ(SetDeviceConfig(session, ONWATCH_WRITE_DEVICE_PROPERTY, &keep), 1);
  const auto calls = engine.CallsOf(EngineCall::kDeviceProperty);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].session, session);
  EXPECT_EQ(calls[0].code, DVR_DEVICE_PROPERTY_KEY);
  EXPECT_EQ(calls[0].value, 0);
  EXPECT_EQ(calls[0].property[0], 255);
  // Comparing the whole structures also catches a write that strays into a neighbouring field.
  EXPECT_EQ(std::memcmp(&record.login, &loginBefore, sizeof loginBefore), 0);
  DvrConnectBlock after = Connect(session);
  EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
  // The property travels through the engine's own call, so no CGI request appears.
  EXPECT_TRUE(engine.RequestedUrls().empty());

  DvrDevicePropertyWrite bytes{7, 9};
  // When the engine reports failure the write returns 0 and the stored byte stays. Only the
  // successful call after it puts 7 and 9 into both the login and the connect block.
  engine.SetResult(EngineCall::kDeviceProperty, 0);
  EXPECT_EQ(SetDeviceConfig(session, ONWATCH_WRITE_DEVICE_PROPERTY, &bytes), 0);
  EXPECT_EQ(record.login.devicePropertyByte1, loginBefore.devicePropertyByte1);
  engine.SetResult(EngineCall::kDeviceProperty, 1);
  EXPECT_EQ(SetDeviceConfig(session, ONWATCH_WRITE_DEVICE_PROPERTY, &bytes), 1);
  EXPECT_EQ(record.login.devicePropertyByte1, 7);
  EXPECT_EQ(record.login.devicePropertyByte2, 9);
  after = Connect(session);
  EXPECT_EQ(after.devicePropertyByte1, 7);
  EXPECT_EQ(after.devicePropertyByte2, 9);
}

TEST_F(SetDeviceConfigTest, FailuresAndBadInput) {
  const int session = LoginDevice(9);
  DvrUserWrite user{};
  SetText(user.userName, "u");
  // The device refuses, frames badly or does not answer.
  const std::string path = "supervisor/PwdGrp.cgi?action=del&user=u";
  // Success needs both a good engine result and the body "0" followed by "OK". The first three
  // pairs have a bad body, and the last has a good body with a failed call.
  for (auto [body, result] : {std::pair{"-1\n", 1}, {"0\nNO\n", 1}, {"", 1}, {"0\nOK\n", 0}}) {
    engine.SetAnswer(kBase + path, body, result);
    EXPECT_EQ(SetDeviceConfig(session, ONWATCH_WRITE_DELETE_USER, &user), 0) << body << result;
  }
  // Only the low bytes of session and code count.
  EXPECT_TRUE(Writes(session + 0x100, ONWATCH_WRITE_DELETE_USER + 0x300, &user, {path}));

  // A valid pointer, so the codes below are refused for being outside 1 to 34 and not for missing
  // input.
  int32_t anything = 1;
  for (unsigned code : {0u, 35u, 200u}) EXPECT_TRUE(RefusesUnsent(session, code, &anything)) << code;
  EXPECT_TRUE(RefusesUnsent(session + 1, ONWATCH_WRITE_TIME_SYNC, nullptr));  // no such session
  // Each code that takes input must refuse null. The two that are skipped are the commands that
  // take none.
  for (unsigned code = 1; code <= 34; ++code) {
    if (code == ONWATCH_WRITE_CLEAR_EVENT_LOG || code == ONWATCH_WRITE_TIME_SYNC) continue;
    EXPECT_TRUE(RefusesUnsent(session, code, nullptr)) << code;
  }
  // The user name is still valid. One text without a terminator anywhere in its array is enough to
  // refuse the whole write.
  std::memset(user.lifetime, 'x', sizeof user.lifetime);  // unterminated
  EXPECT_TRUE(RefusesUnsent(session, ONWATCH_WRITE_ADD_USER, &user));
  DvrTimeServerWrite server{};
  std::memset(server.serverName, 'n', sizeof server.serverName);
  EXPECT_TRUE(RefusesUnsent(session, ONWATCH_WRITE_TIME_SERVER, &server));
}

}  // namespace
}  // namespace onwatch::testing
