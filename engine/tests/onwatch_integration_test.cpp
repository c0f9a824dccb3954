// libOnwatch.so with this engine against dvrsim on loopback: logins to every
// simulated type, configuration reads and writes, users, PTZ and serial
// commands, pictures, a dropped stream and the reconnection, event notices,
// refused logins and malformed answers within the time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/tests/support/test_timeouts.h"
#include "engine/tests/support/onwatch_host.h"
#include "engine/tests/support/sim_device.h"

namespace dvrengine::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the device answers to a page, fetched directly.
std::string DevicePage(const SimDevice& sim, const std::string& target) { return sim.Page(target); }

// The value of key=... in a device answer.
std::string ValueOf(const std::string& answer, const std::string& key) {
  const size_t at = answer.find("\n" + key + "=");
  if (at == std::string::npos) return "<missing " + key + ">";
  const size_t start = at + key.size() + 2;
  return answer.substr(start, answer.find('\n', start) - start);
}

std::string AdminGet(const SimDevice& sim, const std::string& target) { return sim.AdminGet(target); }

class OnwatchIntegrationTest : public OnwatchHost {};

TEST_F(OnwatchIntegrationTest, LogsInToEverySimulatedTypeAndReadsWhatTheDeviceHolds) {
  for (int type : {2, 35, 31, 39, 40}) {
    SimDevice sim({"--type", std::to_string(type), "--size", "176x144"});
    const int n = LoginTo(sim.port(), kSimUser, kSimPassword);
    ASSERT_GT(n, 0) << type;
    DvrConnectBlock kept{};
    ASSERT_EQ(GetLoginGetParams(static_cast<unsigned char>(n), &kept), 1);
    const std::string facts = DevicePage(sim, "/cgi-bin/user/Connect.cgi?action=query");
    EXPECT_EQ(kept.deviceType, type);
    EXPECT_EQ(std::to_string(kept.channelCount), ValueOf(facts, "Video.Channels")) << type;
    EXPECT_EQ(std::string(kept.recordingName), ValueOf(facts, "Recording.Name")) << type;
    EXPECT_EQ(std::string(kept.deviceValueText), ValueOf(facts, "Device.Value")) << type;
    DvrGeneralConfig general{};
    ASSERT_EQ(GetDeviceConfig(n, ONWATCH_QUERY_GENERAL, nullptr, &general), 1) << type;
    const std::string page = DevicePage(sim, "/cgi-bin/user/Config.cgi?action=get&category=General.*");
    EXPECT_EQ(std::string(general.deviceTitle), ValueOf(page, "General.DeviceTitle")) << type;
    EXPECT_EQ(Logout(static_cast<unsigned char>(n)), 1);
  }
}

TEST_F(OnwatchIntegrationTest, EveryQueryCodeAnswersWithTheDevicesValues) {
  SimDevice sim({"--type", "39", "--size", "176x144"});
  const int n = LoginTo(sim.port(), kSimUser, kSimPassword);
  ASSERT_GT(n, 0);
  auto record = std::make_unique<DvrConfigAllRecord>();
  DvrConnectionParams params{};
  std::strcpy(params.userName, kSimUser);
  std::strcpy(params.password, kSimPassword);
  std::strcpy(params.address, "127.0.0.1");
  std::snprintf(params.port, sizeof params.port, "%d", sim.port());
  std::strcpy(params.command, "latest");
  int sequence = 1;
  const std::string network = DevicePage(sim, "/cgi-bin/user/Config.cgi?action=get&category=Network.*");
  struct Query {
    unsigned code;
    void* parameters;
    std::function<std::string()> got;  // a value the record holds
    std::string expected;              // the device's own value of it
  };
  auto* all = record.get();
  auto* net = reinterpret_cast<DvrNetworkConfig*>(all);
  const std::vector<Query> queries = {
      {ONWATCH_QUERY_ALL, nullptr, [&] { return std::string(all->network.ipAddress); }, ValueOf(network, "Network.IPAddress")},
      {ONWATCH_QUERY_NETWORK, nullptr, [&] { return std::string(net->macAddress); }, ValueOf(network, "Network.eth0.MACAddress")},
      {ONWATCH_QUERY_STATIC_NETWORK, nullptr, [&] { return std::string(net->subnetMask); }, ValueOf(network, "Network.SubnetMask")},
      {ONWATCH_QUERY_SNTP, nullptr, [&] { return std::string(reinterpret_cast<DvrSntpConfig*>(all)->serverName); },
       ValueOf(network, "Network.SNTP.ServerName")},
  };
  for (const Query& q : queries) {
    std::memset(all, 0, sizeof *all);
    ASSERT_EQ(GetDeviceConfig(n, q.code, q.parameters, all), 1) << q.code;
    EXPECT_EQ(q.got(), q.expected) << q.code;
  }
  // Every other code is answered and parsed as well.
  for (unsigned code : {2u, 4u, 7u, 8u, 10u, 12u, 13u, 14u, 15u, 16u, 17u, 28u}) {
    std::memset(all, 0, sizeof *all);
    EXPECT_EQ(GetDeviceConfig(n, code, nullptr, all), 1) << code;
  }
  for (unsigned code : {19u, 20u, 25u, 30u}) {
    std::memset(all, 0, sizeof *all);
    EXPECT_EQ(GetDeviceConfig(n, code, &params, all), 1) << code;
  }
  // The camera's own pages, on a camera.
  SimDevice camera({"--type", "2", "--size", "176x144"});
  const int c = LoginTo(camera.port(), kSimUser, kSimPassword);
  ASSERT_GT(c, 0);
  const std::string cameraPage = DevicePage(camera, "/cgi-bin/user/Config.cgi?action=get&category=Camera.*");
  std::memset(all, 0, sizeof *all);
  ASSERT_EQ(GetDeviceConfig(c, ONWATCH_QUERY_CAMERA, nullptr, all), 1);
  EXPECT_EQ(std::string(reinterpret_cast<DvrCameraConfig*>(all)->system.title), ValueOf(cameraPage, "Camera.System.Title"));
  for (unsigned code : {5u, 21u, 22u, 23u}) {
    std::memset(all, 0, sizeof *all);
    EXPECT_EQ(GetDeviceConfig(c, code, nullptr, all), 1) << code;
  }
  std::memset(all, 0, sizeof *all);
  EXPECT_EQ(GetDeviceConfig(c, ONWATCH_QUERY_CRUISE_ANCHORS, &sequence, all), 1);
}

TEST_F(OnwatchIntegrationTest, WritesOfEachKindAreReadBackFromTheDevice) {
  SimDevice sim({"--type", "39", "--size", "176x144"});
  const int n = LoginTo(sim.port(), kSimUser, kSimPassword);
  ASSERT_GT(n, 0);
  DvrClockWrite clock{1, {2011, 4, 0, 17, 9, 5, 30, 0}};
  DvrTimeServerWrite timeServer{3, -300, "ntp one"};
  DvrColourWrite colour{2, 11, 12, 13, 14};
  int32_t maxUsers = 12, anonymous = 1, audioChannel = 1, showChannel = 4;
  DvrDevicePropertyWrite property{5, 255};
  struct Write {
    unsigned code;
    void* record;
    std::string page;      // read back from here
    std::string expected;  // a text it then holds
  } writes[] = {
      {ONWATCH_WRITE_CLOCK, &clock, "/cgi-bin/supervisor/Time.cgi?action=get", "2011/04/17"},
      {ONWATCH_WRITE_TIME_SERVER, &timeServer, "/cgi-bin/user/Config.cgi?action=get&category=Network.SNTP.*",
       "Network.SNTP.ServerName=ntp one"},
      {ONWATCH_WRITE_COLOUR, &colour, "/cgi-bin/user/Config.cgi?action=get&category=DVR.Camera.CH3.*",
       "DVR.Camera.CH3.Brightness=11"},
      {ONWATCH_WRITE_MAX_USERS, &maxUsers, "/cgi-bin/supervisor/PwdGrp.cgi?action=get&param=max_user", "max_user=12"},
      {ONWATCH_WRITE_ANONYMOUS_LOGIN, &anonymous, "/cgi-bin/user/Config.cgi?action=get&category=Account.*",
       "Account.AnonymousLogin=ENABLE"},
      {ONWATCH_WRITE_AUDIO_CHANNEL, &audioChannel, "/cgi-bin/user/Config.cgi?action=get&category=Audio.*",
       "Audio.ActiveChannel=1"},
      {ONWATCH_WRITE_DVR_CHANNEL, &showChannel, "/admin/requests", "Image.cgi?action=set&channel=4"},
      {ONWATCH_WRITE_DEVICE_PROPERTY, &property, "/admin/requests", "Control.cgi?action=property&key=524305&value=65285"},
      {ONWATCH_WRITE_CLEAR_EVENT_LOG, nullptr, "/admin/requests", "command=clean"},
  };
  for (const Write& w : writes) {
    EXPECT_EQ(SetDeviceConfig(n, w.code, w.record), 1) << w.code;
    const std::string back = w.page.starts_with("/admin/") ? AdminGet(sim, w.page) : DevicePage(sim, w.page);
    EXPECT_NE(back.find(w.expected), std::string::npos) << w.code << ": " << back.substr(0, 400);
  }
}

TEST_F(OnwatchIntegrationTest, UsersAreAddedUpdatedAndDeleted) {
  SimDevice sim({"--type", "2", "--size", "176x144"});
  const int n = LoginTo(sim.port(), kSimUser, kSimPassword);
  ASSERT_GT(n, 0);
  auto find = [&](const char* name) -> std::optional<DvrAccountUser> {
    DvrAccountConfig account{};
    if (GetDeviceConfig(n, ONWATCH_QUERY_USERS, nullptr, &account) != 1) return std::nullopt;
    for (const DvrAccountUser& user : account.users) {
      if (std::strcmp(user.userName, name) == 0) return user;
    }
    return std::nullopt;
  };
  DvrUserWrite user{"nightguard", "pw 1", "USER", "1 HOUR"};
  ASSERT_EQ(SetDeviceConfig(n, ONWATCH_WRITE_ADD_USER, &user), 1);
  auto added = find("nightguard");
  ASSERT_TRUE(added);
  EXPECT_EQ(added->level, 2);
  std::strcpy(user.group, "SUPERVISOR");
  ASSERT_EQ(SetDeviceConfig(n, ONWATCH_WRITE_UPDATE_USER, &user), 1);
  auto updated = find("nightguard");
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->level, 0);
  // The new password works for the device: a login with it succeeds.
  EXPECT_GT(LoginTo(sim.port(), "nightguard", "pw 1"), 0);
  ASSERT_EQ(SetDeviceConfig(n, ONWATCH_WRITE_DELETE_USER, &user), 1);
  EXPECT_FALSE(find("nightguard"));
}

TEST_F(OnwatchIntegrationTest, PtzAndSerialCommandsReachTheDeviceByteForByte) {
  SimDevice dvr({"--type", "39", "--size", "176x144"});
  const int n = LoginTo(dvr.port(), kSimUser, kSimPassword);
  ASSERT_GT(n, 0);
  // A DVR's own controller is a P-D camera (kind 18) at address 1: stop, speed 1.
  ASSERT_EQ(SendPtzCommand(static_cast<unsigned char>(n), 0, 47, 1, nullptr), 1);
  EXPECT_NE(AdminGet(dvr, "/admin/serial").find("07ff0100000000010123"), std::string::npos) << AdminGet(dvr, "/admin/serial");
  // Channel 1's camera: go to preset 4, then store preset 4 (the second section).
  DvrSerialCommandWrite go{1, 1, 3, DVR_INSTRUCT_WRITE, 0, {}};
  DvrSerialCommandWrite store{1, 1, 3, DVR_INSTRUCT_WRITE, 1, {}};
  ASSERT_EQ(SetDeviceConfig(n, ONWATCH_WRITE_SERIAL_COMMAND, &go), 1);
  ASSERT_EQ(SetDeviceConfig(n, ONWATCH_WRITE_SERIAL_COMMAND, &store), 1);
  const std::string serial = AdminGet(dvr, "/admin/serial");
  const std::string requests = AdminGet(dvr, "/admin/requests");
  EXPECT_NE(requests.find("device=SLAVE&channel=1"), std::string::npos);
  // A camera's PTZ goes through the engine's camera command.
  SimDevice camera({"--type", "2", "--size", "176x144"});
  const int c = LoginTo(camera.port(), kSimUser, kSimPassword);
  ASSERT_GT(c, 0);
  ASSERT_EQ(SendPtzCommand(static_cast<unsigned char>(c), 0, 33, 4, nullptr), 1);
  EXPECT_NE(AdminGet(camera, "/admin/requests").find("PTZ.cgi?action=command&target=16777216&flags=196608&command=2162688&value=4"),
            std::string::npos) << AdminGet(camera, "/admin/requests");
}

TEST_F(OnwatchIntegrationTest, PicturesReachTheHostWithTheDevicesSizeAndAdvancingTime) {
  SimDevice sim({"--type", "39", "--size", "176x144", "--fps", "25"});
  const int n = LoginTo(sim.port(), kSimUser, kSimPassword);
  ASSERT_GT(n, 0);
  Run(n);
  ASSERT_TRUE(Eventually([&] { return display_.Count(n) >= 10; }, 5s));
  const ShownPicture shown = display_.Of(n).back();
  EXPECT_EQ(shown.width, 176);
  EXPECT_EQ(shown.height, 144);
  EXPECT_EQ(shown.name, "Live" + std::to_string(n));
  // The device time of the pictures advances (image info record of the session).
  const DvrLiveSession* record = GetLoginParams(static_cast<unsigned char>(n));
  ASSERT_NE(record, nullptr);
  SYSTEMTIME first = record->imageInfo.timeStamp;
  std::this_thread::sleep_for(1200ms);
  SYSTEMTIME later = record->imageInfo.timeStamp;
  EXPECT_NE(std::memcmp(&first, &later, sizeof first), 0);
  EXPECT_EQ(record->imageInfo.width, 176);
}

TEST_F(OnwatchIntegrationTest, ADroppedStreamIsReportedAndTheSessionComesBackWithPictures) {
  SimDevice sim({"--type", "39", "--size", "176x144"});
  const int n = LoginTo(sim.port(), kSimUser, kSimPassword);
  ASSERT_GT(n, 0);
  Run(n);
  ASSERT_TRUE(Eventually([&] { return display_.Count(n) >= 3; }, 5s));
  sim.AdminPost("/admin/drop");
  ASSERT_TRUE(WaitForMessage(ONWATCH_MSG_SESSION(n), ONWATCH_SESSION_LOST, 5s));
  // The reconnect worker tries at once, and then once a second.
  ASSERT_TRUE(WaitForMessage(ONWATCH_MSG_SESSION(n), ONWATCH_SESSION_RELOGGED, 8s));
  const size_t before = display_.Count(n);
  EXPECT_TRUE(Eventually([&] { return display_.Count(n) >= before + 5; }, 5s));
}

TEST_F(OnwatchIntegrationTest, AnEventRaisedOnTheDeviceReachesTheHostWindow) {
  SimDevice sim({"--type", "39", "--size", "176x144"});
  const int n = LoginTo(sim.port(), kSimUser, kSimPassword, true);
  ASSERT_GT(n, 0);
  Run(n);
  ASSERT_TRUE(Eventually([&] { return AdminGet(sim, "/admin/state").find("\"events\"") != std::string::npos; }, 3s));
  std::this_thread::sleep_for(300ms);
  sim.AdminPost("/admin/event?kind=motion&channel=3");
  MSG msg{};
  ASSERT_TRUE(WaitForMessage(ONWATCH_MSG_EVENT_NOTICE, n, 5s, &msg));
  const auto* notice = reinterpret_cast<const DvrEventNotice*>(msg.lParam);
  EXPECT_EQ(notice->channelMask, 0x0004);
  EXPECT_EQ(notice->channelMaskPresent, 1);
}

TEST_F(OnwatchIntegrationTest, WrongCredentialsAreRefusedAtLogin) {
  SimDevice sim({"--type", "2", "--size", "176x144"});
  EXPECT_LE(LoginTo(sim.port(), kSimUser, "wrong"), 0);
  EXPECT_LE(LoginTo(sim.port(), "nobody", kSimPassword), 0);
  sim.AdminPost("/admin/refuse-logins?seconds=2");
  EXPECT_LE(LoginTo(sim.port(), kSimUser, kSimPassword), 0);
  EXPECT_EQ(GetLoginParams(1), nullptr);  // no session was kept
}

TEST_F(OnwatchIntegrationTest, EveryMalformedAnswerFailsWithinTheTimeout) {
  SimDevice sim({"--type", "39", "--size", "176x144"});
  const int n = LoginTo(sim.port(), kSimUser, kSimPassword);
  ASSERT_GT(n, 0);
  for (const char* mode : {"no-status", "huge", "close", "drip"}) {
    sim.AdminPost(std::string("/admin/malform?mode=") + mode + "&count=1");
    DvrNetworkConfig network{};
    const auto start = Clock::now();
    EXPECT_EQ(GetDeviceConfig(n, ONWATCH_QUERY_NETWORK, nullptr, &network), 0) << mode;
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kTestRequestMs + 500)) << mode;
  }
  sim.AdminPost("/admin/delay?ms=" + std::to_string(kTestRequestMs + 1000));
  DvrGeneralConfig general{};
  const auto start = Clock::now();
  EXPECT_EQ(GetDeviceConfig(n, ONWATCH_QUERY_GENERAL, nullptr, &general), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kTestRequestMs + 500));
  sim.AdminPost("/admin/delay?ms=0");
  EXPECT_EQ(GetDeviceConfig(n, ONWATCH_QUERY_GENERAL, nullptr, &general), 1);  // well again
}

}  // namespace
}  // namespace dvrengine::testing

namespace dvrengine::testing {
namespace {

TEST_F(OnwatchIntegrationTest, TheBroadcastSearchFindsTheSimulatorOnLoopback) {
  SimDevice sim({"--type", "40", "--size", "176x144"});
  ASSERT_EQ(DvrLiveEngineAddDiscoveryTarget(engine_, "127.0.0.1", sim.port()), 1);
  DvrDiscoveredDevice found[2]{};
  int count = 2;
  ASSERT_EQ(LiveSearchBroadcast(found, &count), 1);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(found[0].port, sim.port());
  EXPECT_EQ(found[0].deviceType, 40);
  EXPECT_STREQ(found[0].address, "127.0.0.1");
}

}  // namespace
}  // namespace dvrengine::testing

namespace dvrengine::testing {
namespace {

// The rest of the write kinds, each sent through the library and found again
// on the device: PTZ moves, presets, cruise anchors, calibration, the raw
// path, the address filter, time sync, the remote control and a search start.
TEST_F(OnwatchIntegrationTest, CameraAndDvrWritesOfTheOtherKindsReachTheDevice) {
  SimDevice camera({"--type", "2", "--size", "176x144"});
  const int c = LoginTo(camera.port(), kSimUser, kSimPassword);
  ASSERT_GT(c, 0);
  int32_t pan = 500, calibrationStart = 1;
  DvrPtzLocationRecord location{12, -3, 40, 5};
  DvrPreset door{0, "door", 10, 5, 1, 2}, gate{0, "gate", 20, 5, 1, 2}, roof{5, "roof", 1, 2, 3, 4};
  DvrPreset renamed{2, "Gate", -1, -1, 9, -1}, first{1, "", 0, 0, 0, 0};
  DvrCruiseAnchorWrite a1{2, 0, 1, 5, 1, 2, 3, 3}, a2{2, 0, 2, 6, 4, 5, 6, 3}, inserted{2, 1, 3, 7, 7, 8, 9, 3};
  DvrCruiseAnchorWrite updated{2, 2, 4, -1, 11, 0, 0, 1}, removed{2, 3, 0, 0, 0, 0, 0, 0};
  const char* rawPath = "user/Config.cgi?action=set&General.DeviceTitle=Raw%20door";
  DvrNetworkFilter filter{};
  filter.writeSelection = -1;
  filter.errorCount = 3;
  filter.errorLocktime = 10;
  filter.icmp8 = 1;
  filter.inputPolicy = 1;
  std::strcpy(filter.inputRules, "deny 10.0.0.0/8");
  struct Write {
    unsigned code;
    const void* record;
  } writes[] = {
      {ONWATCH_WRITE_PTZ_LOCATION, &location}, {ONWATCH_WRITE_PTZ_PAN, &pan},
      {ONWATCH_WRITE_ADD_PRESET, &door},       {ONWATCH_WRITE_ADD_PRESET, &gate},
      {ONWATCH_WRITE_INSERT_PRESET, &roof},    {ONWATCH_WRITE_UPDATE_PRESET, &renamed},
      {ONWATCH_WRITE_DELETE_PRESET, &first},   {ONWATCH_WRITE_ADD_ANCHOR, &a1},
      {ONWATCH_WRITE_ADD_ANCHOR, &a2},         {ONWATCH_WRITE_INSERT_ANCHOR, &inserted},
      {ONWATCH_WRITE_UPDATE_ANCHOR, &updated}, {ONWATCH_WRITE_DELETE_ANCHOR, &removed},
      {ONWATCH_WRITE_PTZ_CALIBRATION, &calibrationStart}, {ONWATCH_WRITE_RAW_PATH, rawPath},
      {ONWATCH_WRITE_FILTER, &filter},         {ONWATCH_WRITE_TIME_SYNC, nullptr},
  };
  for (const Write& w : writes) EXPECT_EQ(SetDeviceConfig(c, w.code, const_cast<void*>(w.record)), 1) << w.code;
  struct ReadBack {
    const char* page;
    const char* expected;
  } reads[] = {
      {"/cgi-bin/user/PTZ.cgi?action=query&info=location", "Location-Pan=170\nLocation-Tilt=-3\nLocation-Zoom=40\n"},
      {"/cgi-bin/user/PTZ.cgi?action=query&info=preset_list", "Preset.2.Name=Gate\nPreset.5.Name=roof\n"},
      {"/cgi-bin/user/Config.cgi?action=get&category=Camera.*", "Camera.Cruise.Seq2.Count=2\n"},
      {"/cgi-bin/user/Config.cgi?action=get&category=General.*", "General.DeviceTitle=Raw door\n"},
      {"/cgi-bin/user/Config.cgi?action=get&category=Network.*", "Network.Filter.ErrorCount=3\n"},
  };
  for (const ReadBack& r : reads) {
    const std::string back = camera.Page(r.page);
    EXPECT_NE(back.find(r.expected), std::string::npos) << r.page << ":\n" << back.substr(0, 1500);
  }
  const std::string requests = camera.AdminGet("/admin/requests");
  for (const char* sent : {"calibration=start\",\"user\":\"admin\",\"status\":\"0\"", "Time.cgi?action=sync"}) {
    EXPECT_NE(requests.find(sent), std::string::npos) << sent;
  }

  SimDevice dvr({"--type", "39", "--size", "176x144"});
  const int d = LoginTo(dvr.port(), kSimUser, kSimPassword);
  ASSERT_GT(d, 0);
  DvrDvrKeyWrite remote{255, 1};
  DvrSearchStartWrite search{0, 1, 2, 0, {2011, 4, 0, 17, 9, 5, 30, 0}};
  EXPECT_EQ(SetDeviceConfig(d, ONWATCH_WRITE_DVR_KEY, &remote), 1);
  EXPECT_EQ(SetDeviceConfig(d, ONWATCH_WRITE_SEARCH_START, &search), 1);
  const std::string dvrRequests = dvr.AdminGet("/admin/requests");
  EXPECT_NE(dvrRequests.find("retr&command=on\",\"user\":\"admin\",\"status\":\"0\""), std::string::npos);
  EXPECT_NE(dvrRequests.find("event_search"), std::string::npos) << dvrRequests.substr(dvrRequests.size() - 800);
}

}  // namespace
}  // namespace dvrengine::testing
