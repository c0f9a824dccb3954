// SendPtzCommand and SendDvrCommand by route, and the PTZ, serial, preset and
// cruise write codes on the exact requests the device receives.
#include <gtest/gtest.h>

#include <cstring>

#include "live/tests/writer/writer_fixture.h"

// Camera command blocks compare and print by their four words.
static bool operator==(const DvrCameraCommandBlock& a, const DvrCameraCommandBlock& b) {
  // Compares raw bytes, so it holds only while the struct has no padding. It stands at global
  // scope, beside the struct, so that std::vector's comparison finds it by argument-dependent
  // lookup.
  return std::memcmp(&a, &b, sizeof a) == 0;
}
static std::ostream& operator<<(std::ostream& out, const DvrCameraCommandBlock& b) {
  return out << std::hex << "{" << b.target << ", " << b.flags << ", " << b.command << ", " << b.value << "}"
             << std::dec;
}

namespace onwatch::testing {
namespace {

class PtzCommandsTest : public WriterTest {
 protected:
  // The camera commands the engine received since the last call.
  std::vector<DvrCameraCommandBlock> TakeCameraCommands() {
    std::vector<DvrCameraCommandBlock> blocks;
    for (const EngineCall& call : engine.CallsOf(EngineCall::kCameraCommand)) blocks.push_back(call.command);
    // Drops calls of every kind, not only camera commands, so a test that also checks control
    // calls must read them first.
    engine.ClearCalls();
    return blocks;
  }
};


const std::string kMasterWrite = "user/Serial.cgi?action=write&device=MASTER&data=";
// The leading 07 counts the frame bytes up to the checksum: FF, address, two command bytes, two
// data bytes, checksum. With the command and data bytes all zero, the checksum is the address
// itself, 03. Then come the speed and 23, which ends a single frame.
const std::string kStopAt3 = "07 FF 03 00 00 00 00 03 01 23 ";  // P-D stop, address 3, speed 1

TEST_F(PtzCommandsTest, DvrsTakeSerialCommandsForTheirOwnController) {
  for (uint16_t type : {28, 17, 40, 24}) {
    SCOPED_TRACE(type);
    const int session = LoginDevice(type, [](DvrConnectBlock& block) {
      // Own camera kind 18 at address 3 must supply the frame. Channel 5 is given kind 11, whose
      // table entry for command 47 is the unsupported marker, so a lookup by channel would be
      // refused instead of sending the stop.
      block.ownCameraKind = 18;
      block.ownPtzAddress = 3;
      block.channels[5].cameraKind = 11;
    });
    Accept({kMasterWrite + kStopAt3});
    EXPECT_EQ(SendPtzCommand(static_cast<unsigned char>(session), 5, 47, 1, nullptr), 1);
    EXPECT_EQ(TakePaths(), std::vector<std::string>{kMasterWrite + kStopAt3});
    EXPECT_TRUE(engine.CallsOf(EngineCall::kCameraCommand).empty());
    Logout(static_cast<unsigned char>(session));
  }
}

TEST_F(PtzCommandsTest, EngineRouteCommandBlocks) {
  const auto pdChannel1 = [](DvrConnectBlock& block) {
    block.ownCameraKind = 8;
    block.channels[1].cameraKind = 18;
  };
  int session = LoginDevice(8, pdChannel1);
  const auto n = static_cast<unsigned char>(session);
  DvrPtzPoint modeTwo{};
  modeTwo.mode = 2;
  // In the expected block the channel and the command sit in the high 16 bits. For ordinary
  // commands a non-zero speed sets flags 0x30000 and a point with mode 2 sets 0x40000, so speed 9
  // with modeTwo gives 0x70000. Command 255 is sent as flags 0x10001 with command 0, and its speed
  // 4 is dropped.
  struct Case {
    int channel, command, speed;
    const DvrPtzPoint* point;
    DvrCameraCommandBlock block;
  } cases[] = {
      {3, 20, 0, nullptr, {3u << 16, 0, 20u << 16, 0}},
      {3, 20, 1, nullptr, {3u << 16, 0x30000, 20u << 16, 5}},  // speed 1 is the engine's 5
      {3, 20, 9, &modeTwo, {3u << 16, 0x70000, 20u << 16, 9}},
      {0, 70, 0, &modeTwo, {0, 0x40000, 70u << 16, 0}},
      {16, 255, 4, nullptr, {16u << 16, 0x10001, 0, 0}},
      {1, 32, 0, nullptr, {1u << 16, 0, 32u << 16, 0}},  // focus is not refused on a P-D channel
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SendPtzCommand(n, c.channel, static_cast<unsigned char>(c.command), static_cast<unsigned char>(c.speed),
                             c.point),
              1);
    EXPECT_EQ(TakeCameraCommands(), std::vector<DvrCameraCommandBlock>{c.block}) << c.command;
  }
  // Refused without a command: commands outside the range, zoom and moves on a
  // P-D channel, channels outside 0..16, a point command without a point
  // inside the picture, a session that does not exist.
  DvrPtzPoint outside{1.5f, 0.5f, {}, 0, {}};
  // The first element is spelled out as a tuple, with its null pointer cast, to fix the type that
  // the braced rows after it convert to. The last two rows give command 254 first no point, then
  // one whose x of 1.5 lies beyond the picture's edge.
  for (auto [channel, command, point] : {std::tuple{0, 71, (const DvrPtzPoint*)nullptr}, {0, 253, nullptr},
                                         {1, 30, nullptr}, {1, 31, nullptr}, {1, 54, nullptr}, {1, 55, nullptr},
                                         {1, 57, nullptr}, {1, 58, nullptr}, {17, 20, nullptr}, {-1, 20, nullptr},
                                         {0, 254, nullptr}, {0, 254, &outside}}) {
    EXPECT_EQ(SendPtzCommand(n, channel, static_cast<unsigned char>(command), 0, point), 0) << channel << " " << command;
  }
  EXPECT_EQ(SendPtzCommand(static_cast<unsigned char>(session + 1), 0, 20, 0, nullptr), 0);
  EXPECT_TRUE(engine.Calls().empty());
  engine.SetResult(EngineCall::kCameraCommand, 0);
  EXPECT_EQ(SendPtzCommand(n, 0, 20, 0, nullptr), 0);
  Logout(n);

  // Cameras: the engine drives those whose own camera is a PTZ kind.
  for (auto [type, ownKind, accepted] : {std::tuple{2, 8, true}, {6, 28, true}, {1, 18, true}, {3, 0, false},
                                         {22, 8, false}, {0, 8, false}}) {
    SCOPED_TRACE(::testing::Message() << "type " << type << " own kind " << ownKind);
    // Takes back the 0 set above, without which the accepted rows would return 0 as well.
    engine.SetResult(EngineCall::kCameraCommand, 1);
    session = LoginDevice(static_cast<uint16_t>(type), [kind = ownKind](DvrConnectBlock& block) {
      block.ownCameraKind = static_cast<uint8_t>(kind);
    });
    // Both the device type and its own kind decide: type 2 with kind 8 is accepted, types 22 and 0
    // with the same kind are not, and neither is type 3 with kind 0.
    EXPECT_EQ(SendPtzCommand(static_cast<unsigned char>(session), 2, 47, 0, nullptr), accepted ? 1 : 0);
    std::vector<DvrCameraCommandBlock> expected;
    // For a camera the target is the fixed 0x1000000; the channel 2 passed in does not appear in
    // the block.
    if (accepted) expected.push_back({0x1000000, 0, 47u << 16, 0});
    EXPECT_EQ(TakeCameraCommands(), expected);
    Logout(static_cast<unsigned char>(session));
  }
}

TEST_F(PtzCommandsTest, PointCommandUsesThePictureSize) {
  const int session = LoginDevice(2, [](DvrConnectBlock& block) {
    block.ownCameraKind = 8;
    block.videoWidth = 352;
    block.videoHeight = 240;
  });
  // Fractions of the picture become pixels, x in the high 16 bits and y in the low: 0.5 of 352 is
  // 176 and 0.25 of 240 is 60.
  DvrPtzPoint point{0.5f, 0.25f, {}, 0, {}};
  EXPECT_EQ(SendPtzCommand(static_cast<unsigned char>(session), 0, DVR_PTZ_POINT_COMMAND, 0, &point), 1);
  EXPECT_EQ(TakeCameraCommands(), (std::vector<DvrCameraCommandBlock>{{0x1000000, 0x10001, 0, 176u * 65536 + 60}}));
  // 1.0 still counts as inside and gives x 352, the full width. Pixels are cut, not rounded: 0.999
  // of 240 is 239.76 and goes as 239.
  point = {1.0f, 0.999f, {}, 0, {}};
  EXPECT_EQ(SendPtzCommand(static_cast<unsigned char>(session), 0, DVR_PTZ_POINT_COMMAND, 0, &point), 1);
  EXPECT_EQ(TakeCameraCommands(), (std::vector<DvrCameraCommandBlock>{{0x1000000, 0x10001, 0, 352u * 65536 + 239}}));
}

TEST_F(PtzCommandsTest, SerialCommandsToChannelsAndTheDevice) {
  const int session = LoginDevice(30, [](DvrConnectBlock& block) {
    // Three controllers with different rows: the device's own (kind 27), a P-D camera on channel 2
    // and a kind 8 camera at address 2 on channel 4. The row chosen shows in the bytes each write
    // sends.
    block.ownCameraKind = 27;
    block.ownPtzAddress = 1;
    block.channels[2] = {18, 3, {}};  // P-D camera at address 3
    block.channels[4] = {8, 2, {}};
  });
  DvrLiveSession& record = Record(session);
  auto serial = [](int channel, int speed, int command, uint8_t kind, uint8_t store = 0) {
    DvrSerialCommandWrite w{channel, speed, command, kind, store, {}};
    return w;
  };
  const std::string slave4 = "user/Serial.cgi?action=write&device=SLAVE&channel=4&data=";

  // Baud rate code 0: no baudrate parameter.
  auto w = serial(4, 9, 2, DVR_INSTRUCT_WRITE);
  // Checksum: D0 + 02 + 55 + 50 + 02 + 00 = 0x179, of which the low byte 79 is sent; 09 after it
  // is the speed.
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_SERIAL_COMMAND, &w, {slave4 + "07 D0 02 55 50 02 00 79 09 23 "}));
  // The rates are indexed from 0, so entry 3 belongs to channel 4. It is put back to 0 afterwards,
  // since the later writes expect no baudrate parameter.
  record.ptzBaudRates[3] = 2;
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_SERIAL_COMMAND, &w,
                     {"user/Serial.cgi?action=write&device=SLAVE&channel=4&baudrate=2&data=07 D0 02 55 50 02 00 79 09 23 "}));
  record.ptzBaudRates[3] = 0;
  // Commands 56 and 80 go at speed 1; a limit at speed 64 (then 1 for them).
  w = serial(4, 9, 56, DVR_INSTRUCT_MOVE);
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_SERIAL_COMMAND, &w,
                     {"user/Serial.cgi?action=write&instruct=move&device=SLAVE&channel=4&data=07 D0 02 55 4B FF BF 30 01 23 "}));
  w = serial(4, 0, 2, DVR_INSTRUCT_LIMIT);
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_SERIAL_COMMAND, &w,
                     {"user/Serial.cgi?action=write&instruct=limit&device=SLAVE&channel=4&data=07 D0 02 55 50 02 00 79 40 23 "}));

  // A P-D move is followed by the stop command.
  w = serial(2, 7, 55, DVR_INSTRUCT_WRITE);
  const std::string slave2 = "user/Serial.cgi?action=write&device=SLAVE&channel=2&data=";
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_SERIAL_COMMAND, &w,
                     {slave2 + "07 FF 03 00 08 20 20 4b 07 23 ", slave2 + kStopAt3}));
  // The stop's outcome does not count.
  Accept({slave2 + "07 FF 03 00 08 20 20 4b 07 23 "});
  engine.SetAnswer(kBase + slave2 + kStopAt3, "-1\n");
  EXPECT_EQ(SetDeviceConfig(session, ONWATCH_WRITE_SERIAL_COMMAND, &w), 1);
  // Moves of other instruct kinds need no stop.
  w = serial(2, 7, 55, DVR_INSTRUCT_MOVE);
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_SERIAL_COMMAND, &w,
                     {"user/Serial.cgi?action=write&instruct=move&device=SLAVE&channel=2&data=07 FF 03 00 08 20 20 4b 07 23 "}));

  // Presets of a P-D camera: go to preset 4, or with the store flag store it.
  w = serial(2, 1, 3, DVR_INSTRUCT_WRITE);
  // Command 3 means preset 4, one more than the command. The fifth byte is 07 for going there and
  // 03 for storing, which moves the checksum from 3 + 7 + 4 = 0e to 3 + 3 + 4 = 0a; 32 instead of
  // 23 ends a template with sections.
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_SERIAL_COMMAND, &w, {slave2 + "07 FF 03 00 07 00 04 0e 01 32 "}));
  w.storeFlag = 1;
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_SERIAL_COMMAND, &w, {slave2 + "07 FF 03 00 03 00 04 0a 01 32 "}));

  // Channel 0: the device's own controller (row 27), whatever the instruct kind's channel forms.
  w = serial(0, 0, 20, DVR_INSTRUCT_LIMIT);
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_SERIAL_COMMAND, &w,
                     {"user/Serial.cgi?action=write&instruct=limit&device=MASTER&data=02 10 00 00 23 "}));

  // Refused before sending: an unsupported command, instruct kinds and
  // channels outside their ranges, a speed that is not a byte.
  for (DvrSerialCommandWrite bad : {serial(4, 1, 47 + 1000, 1), serial(2, 1, 62 + 100, 1), serial(4, 1, 2, 0),
                                    serial(4, 1, 2, 4), serial(17, 1, 2, 1), serial(4, 256, 2, 1),
                                    serial(4, -1, 2, 1), serial(0, 0, 16, 1)}) {
    // The last record has valid ranges and fails only because row 27 does not support command 16.
    // Speeds 256 and -1 matter because cutting them to a byte would turn them into 0 and 255.
    EXPECT_TRUE(RefusesUnsent(session, ONWATCH_WRITE_SERIAL_COMMAND, &bad)) << bad.channel << " " << bad.command;
  }
}

TEST_F(PtzCommandsTest, PointWritesToCamerasAndDvrChannels) {
  int session = LoginDevice(2);
  DvrPtzPointWrite point{640, 480, 100, 200, 150, 1, 0};
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_PTZ_POINT, &point,
                     {"user/PTZ.cgi?action=set&info=coordinates&PointX=200&PointY=150&Resolution=640x480"
                      "&ZoomWidth=100&Direction=zoom_in"}));
  point.zoomDirection = -3;
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_PTZ_POINT, &point,
                     {"user/PTZ.cgi?action=set&info=coordinates&PointX=200&PointY=150&Resolution=640x480"
                      "&ZoomWidth=100&Direction=zoom_out"}));
  // A flipped picture mirrors the point, in the caller's record too.
  Record(session).login.imageFlip = 1;
  // With direction 0 the ZoomWidth parameter is left out too, although the record still holds 100.
  // The flip turns (200, 150) in 640 x 480 into (640 - 200, 480 - 150) = (440, 330).
  point.zoomDirection = 0;
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_PTZ_POINT, &point,
                     {"user/PTZ.cgi?action=set&info=coordinates&PointX=440&PointY=330&Resolution=640x480"}));
  EXPECT_EQ(point.x, 440);
  EXPECT_EQ(point.y, 330);
  Logout(static_cast<unsigned char>(session));

  session = LoginDevice(30, [](DvrConnectBlock& block) { block.channels[3] = {8, 5, {}}; });
  point = {704, 480, 0, 352, 240, 0, 3};
  // No picture yet: no size to aim in.
  EXPECT_TRUE(RefusesUnsent(session, ONWATCH_WRITE_PTZ_POINT, &point));
  // The picture is split into 16 columns and 12 rows, here 22 x 20 pixels a cell: 176 / 22 = 8 and
  // 120 / 20 = 6 give cell 6 * 16 + 8 = 0x68.
  Record(session).frameWidth = 352;
  Record(session).frameHeight = 240;
  // (352, 240) of 704 x 480 is (176, 120) of the picture: cell 0x68; 5 + 0x68 + 0x5D = 0xCA.
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_PTZ_POINT, &point,
                     {"user/Serial.cgi?action=write&device=SLAVE&channel=3&data=07 D0 05 3C 52 68 FF CA 01 32 "}));
  point.referenceWidth = 0;
  EXPECT_TRUE(RefusesUnsent(session, ONWATCH_WRITE_PTZ_POINT, &point));
  // Refilled whole, because referenceWidth was zeroed just before; channel 17 is then the only
  // reason left for the refusal.
  point = {704, 480, 0, 352, 240, 0, 17};
  EXPECT_TRUE(RefusesUnsent(session, ONWATCH_WRITE_PTZ_POINT, &point));
}

TEST_F(PtzCommandsTest, PositionCalibrationKeysAndView) {
  const int session = LoginDevice(30, [](DvrConnectBlock& block) {
    block.ownCameraKind = 27;
    block.ownPtzAddress = 1;
  });
  int32_t pan = -15;
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_PTZ_PAN, &pan, {"user/PTZ.cgi?action=set&Mode=4&info=location&LocationP=-15"}));
  DvrPtzLocationRecord location{1, 2, 3, 4};
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_PTZ_LOCATION, &location,
                     {"user/PTZ.cgi?action=set&Mode=2&info=location&LocationP=1&LocationT=2&LocationZ=3&LocationF=4"}));
  const char* steps[] = {"start", "storage", "exit"};
  for (int32_t step = 1; step <= 3; ++step) {
    EXPECT_TRUE(Writes(session, ONWATCH_WRITE_PTZ_CALIBRATION, &step,
                       {std::string("user/PTZ.cgi?action=set&calibration=") + steps[step - 1]}));
  }
  for (int32_t step : {0, 4}) EXPECT_TRUE(RefusesUnsent(session, ONWATCH_WRITE_PTZ_CALIBRATION, &step));
  // Key 255 bypasses the serial controller and becomes a network request, with the value choosing
  // on or off. Key 45 further down is an ordinary key, looked up in row 27 and sent to the
  // device's own controller.
  DvrDvrKeyWrite key{255, 1};
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_DVR_KEY, &key, {"supervisor/NetworkBk.cgi?action=retr&command=on"}));
  key.value = 0;
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_DVR_KEY, &key, {"supervisor/NetworkBk.cgi?action=retr&command=off"}));
  key = {45, 0};
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_DVR_KEY, &key, {kMasterWrite + "02 6E 00 00 23 "}));
  key = {36, 0};  // row 27 has no key 36
  EXPECT_TRUE(RefusesUnsent(session, ONWATCH_WRITE_DVR_KEY, &key));
  int32_t channel = 9;
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_DVR_CHANNEL, &channel, {"user/Image.cgi?action=set&channel=9"}));
}

TEST_F(PtzCommandsTest, DvrCommandsByRoute) {
  // Types 7 to 9: the engine's camera command.
  int session = LoginDevice(9);
  int one = 1;
  EXPECT_EQ(SendDvrCommand(static_cast<unsigned char>(session), 12, &one), 1);
  EXPECT_EQ(TakeCameraCommands(), (std::vector<DvrCameraCommandBlock>{{0x1000000, 0, 12u << 16, 0}}));
  EXPECT_EQ(SendDvrCommand(static_cast<unsigned char>(session), 255, &one), 0);
  EXPECT_TRUE(engine.Calls().empty());
  Logout(static_cast<unsigned char>(session));

  // Type 31: its view keys set the view and go as a view control.
  session = LoginDevice(31, [](DvrConnectBlock& block) {
    block.ownCameraKind = 27;
    block.ownPtzAddress = 1;
  });
  const auto n = static_cast<unsigned char>(session);
  // Captures session by reference, so after the next login below it reads the new session's block;
  // n is a copy and keeps the old number. The block is looked up anew on each call.
  auto view = [&] { return static_cast<DvrTitleBlock*>(Record(session).deviceBlock)->view; };
  ASSERT_NE(Record(session).deviceBlock, nullptr);
  EXPECT_EQ(SendDvrCommand(n, 2, &one), 1);
  EXPECT_EQ(view(), 4);
  auto controls = engine.CallsOf(EngineCall::kControl);
  ASSERT_EQ(controls.size(), 1u);
  EXPECT_EQ(controls[0].code, DVR_CONTROL_DVR_VIEW);
  // The control value is the view less one: view 4 goes as 3, and command 18 below sets view 1 and
  // sends 0.
  EXPECT_EQ(controls[0].value, 3);
  engine.ClearCalls();
  EXPECT_EQ(SendDvrCommand(n, 18, nullptr), 1);
  EXPECT_EQ(view(), 1);
  EXPECT_EQ(engine.CallsOf(EngineCall::kControl).at(0).value, 0);
  engine.ClearCalls();
  // Other commands are keys (code 7); 255 carries the value.
  Accept({kMasterWrite + "02 10 00 00 23 "});
  EXPECT_EQ(SendDvrCommand(n, 20, &one), 1);
  Accept({"supervisor/NetworkBk.cgi?action=retr&command=on"});
  EXPECT_EQ(SendDvrCommand(n, 255, &one), 1);
  EXPECT_EQ(TakePaths(), (std::vector<std::string>{kMasterWrite + "02 10 00 00 23 ",
                                                     "supervisor/NetworkBk.cgi?action=retr&command=on"}));
  EXPECT_EQ(SendDvrCommand(n, -1, &one), 0);
  Logout(n);

  // A DVR that selects channels: commands 0..15 with a value pick channel command + 1.
  session = LoginDevice(31, [](DvrConnectBlock& block) { block.channelSelect = 1; });
  Accept({"user/Image.cgi?action=set&channel=4"});
  // With channelSelect the same command 2 goes to the device as an Image.cgi request and not as a
  // view control, yet the stored view still becomes 4.
  EXPECT_EQ(SendDvrCommand(static_cast<unsigned char>(session), 2, &one), 1);
  EXPECT_EQ(view(), 4);
  EXPECT_EQ(TakePaths(), std::vector<std::string>{"user/Image.cgi?action=set&channel=4"});
  EXPECT_TRUE(engine.CallsOf(EngineCall::kControl).empty());
  int zero = 0;
  EXPECT_EQ(SendDvrCommand(static_cast<unsigned char>(session), 2, &zero), 1);  // the view control again
  EXPECT_EQ(engine.CallsOf(EngineCall::kControl).size(), 1u);
}

TEST_F(PtzCommandsTest, PresetsAndAnchors) {
  const int session = LoginDevice(2);
  DvrPreset preset{3, {}, 10, 20, 30, 40};
  std::memcpy(preset.name, "Gate & door 16by", 16);  // all 16 bytes, no terminator: cut there
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_DELETE_PRESET, &preset, {"supervisor/Preset.cgi?action=del&no=3"}));
  // Add leaves out the preset number, while delete, insert and update send it.
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_ADD_PRESET, &preset,
                     {"supervisor/Preset.cgi?action=add&name=Gate%20%26%20door%2016by&pan=10&tilt=20&zoom=30&focus=40"}));
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_INSERT_PRESET, &preset,
                     {"supervisor/Preset.cgi?action=insert&no=3&name=Gate%20%26%20door%2016by&pan=10&tilt=20&zoom=30"
                      "&focus=40"}));
  // Fields of -1 are left out of the update, and so is the empty name; tilt and focus remain.
  preset = {3, {}, -1, 20, -1, 40};
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_UPDATE_PRESET, &preset,
                     {"supervisor/Preset.cgi?action=update&no=3&tilt=20&focus=40"}));

  DvrCruiseAnchorWrite anchor{2, 5, 7, 30, 1, 2, 3, 3};
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_DELETE_ANCHOR, &anchor,
                     {"supervisor/Cruise.cgi?action=del_anchor&sequence=2&anchor_no=5"}));
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_ADD_ANCHOR, &anchor,
                     {"supervisor/Cruise.cgi?action=add_anchor&sequence=2&preset_no=7&dwell_time=30&speed=1;2;3"}));
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_INSERT_ANCHOR, &anchor,
                     {"supervisor/Cruise.cgi?action=insert_anchor&sequence=2&anchor_no=5&preset_no=7&dwell_time=30"
                      "&speed=1;2;3"}));
  const std::string update = "supervisor/Cruise.cgi?action=update_anchor&sequence=2&anchor_no=5&preset_no=7";
  // A dwell time of -1 is left out. The speed count is held to the three speeds there are, so 9
  // sends 1;2;3, and 0 or -4 sends no speed parameter. The preset number goes out in each case.
  for (auto [dwell, count, tail] : {std::tuple{-1, 0, ""}, {30, 1, "&dwell_time=30&speed=1"},
                                    {-1, 2, "&speed=1;2"}, {-1, 9, "&speed=1;2;3"}, {-1, -4, ""}}) {
    anchor.dwellTime = dwell;
    anchor.speedCount = count;
    EXPECT_TRUE(Writes(session, ONWATCH_WRITE_UPDATE_ANCHOR, &anchor, {update + tail}));
  }
}

TEST_F(PtzCommandsTest, CruiseSettingsAndFollowingSequenceNames) {
  const int session = LoginDevice(2);
  DvrCameraConfig camera{};
  camera.cruiseMode = 1;
  camera.cruiseActiveSeq = 2;
  camera.cruiseSmartSorting = 1;
  camera.autoPanLeftLimit = -90;
  camera.autoPanRightLimit = 90;
  camera.autoPanSpeed = 7;

  camera.cruiseWriteSelection = 0x4 | 0x10;  // one "action=autopan" for both
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_CRUISE, &camera,
                     {"supervisor/Cruise.cgi?&action=autopan&left=-90&speed=7"}));
  camera.cruiseWriteSelection = 0x8;
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_CRUISE, &camera, {"supervisor/Cruise.cgi?&action=autopan&right=90"}));

  // Sets all six bits used here. The names are chosen apart from them, by nameWriteFlag, and array
  // index 1 is sequence 2. That name travels inside the settings request, while index 3 gets a
  // request of its own as sequence 4.
  camera.cruiseWriteSelection = 0x3F;
  camera.sequences[1].nameWriteFlag = 1;
  SetText(camera.sequences[1].name, "Yard");
  camera.sequences[3].nameWriteFlag = 1;
  SetText(camera.sequences[3].name, "Back door");
  const std::string settings = "supervisor/Cruise.cgi?&mode=AutoPan&sequence=2&name=Yard&activeseq=2"
                               "&action=autopan&left=-90&right=90&speed=7&smart_sorting=ENABLE";
  const std::string fourth = "supervisor/Cruise.cgi?sequence=4&name=Back%20door";
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_CRUISE, &camera, {settings, fourth}));

  // A further name the device refuses ends the write with 0; one it does not
  // answer is skipped.
  camera.sequences[2].nameWriteFlag = 1;
  SetText(camera.sequences[2].name, "Side");
  const std::string third = "supervisor/Cruise.cgi?sequence=3&name=Side";
  Accept({settings, fourth});
  engine.SetAnswer(kBase + third, "", 0);
  EXPECT_EQ(SetDeviceConfig(session, ONWATCH_WRITE_CRUISE, &camera), 1);
  EXPECT_EQ(TakePaths(), (std::vector<std::string>{settings, third, fourth}));
  engine.SetAnswer(kBase + third, "-3\n");
  EXPECT_EQ(SetDeviceConfig(session, ONWATCH_WRITE_CRUISE, &camera), 0);
  EXPECT_EQ(TakePaths(), (std::vector<std::string>{settings, third}));

  // Clears the name flags as well, so a single request remains. The zeroed fields show the other
  // values: mode 0 is Sequence and sorting 0 is DISABLE.
  camera = {};
  camera.cruiseWriteSelection = 0x21;
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_CRUISE, &camera,
                     {"supervisor/Cruise.cgi?&mode=Sequence&smart_sorting=DISABLE"}));
}

}  // namespace
}  // namespace onwatch::testing
