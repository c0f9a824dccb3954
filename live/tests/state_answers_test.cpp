// The answers of the state CGIs: users online, client address, device clock,
// event log, disk and search lists, PTZ state, login information and
// capability.
#include <gtest/gtest.h>

#include <cstring>

#include "dvr/onwatch.h"
#include "dvr/platform.h"
#include "live/src/config/cgi_response_parser.h"
#include "live/src/config/device_models.h"

namespace onwatch::testing {
namespace {

// Feeds CGI answers to the response parser and checks the records it fills, then checks the model
// table behind the device types. Parse puts the two status lines of an accepted request before the
// data lines, and the request path selects the kind of answer. It makes a new parser for each
// call, so tests that parse twice carry state over in the record alone. Passing false for
// clearFirst lets a test see what an earlier content of the record turns into.
int Parse(const std::string& path, void* record, const std::vector<std::string>& lines, bool clearFirst = true) {
  std::string body = "0\nOK\n";
  for (const std::string& line : lines) body += line + "\n";
  CgiResponseParser parser;
  return parser.ParseResponse("http://h:80/cgi-bin/" + path, body, record, clearFirst);
}

TEST(StateAnswersTest, OnlineUsersAndTheirMedia) {
  DvrOnlineUsersRecord users{};
  std::vector<std::string> lines = {"Online-Number=11"};
  // The first eight users cover the media names, with the codes expected in the same order. The
  // name with a trailing carriage return gives 0, and the empty one sends no Media line, so that
  // user also stays at 0.
  const char* media[] = {"MPEG4 AUDIO", "MPEG", "H264_ULAW", "MJPG", "JPEG_ULAW", "H264", "MPEG4\r", ""};
  for (int i = 0; i < 11; ++i) {
    lines.push_back("Username=u" + std::to_string(i));
    lines.push_back("IPAddress=10.0.0." + std::to_string(i) + " extra");
    lines.push_back("Level=GUEST");
    if (i < 8 && media[i][0] != '\0') lines.push_back(std::string("Media=") + media[i]);
  }
  ASSERT_EQ(Parse("guest/UserInfo.cgi?action=get", &users, lines), 1);
  EXPECT_EQ(users.onlineNumber, 11);
  const uint8_t expected[] = {3, 1, 6, 2, 4, 5, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(users.users[i].media, expected[i]) << media[i];
  EXPECT_STREQ(users.users[9].userName, "u9");
  EXPECT_STREQ(users.users[9].address, "10.0.0.9");  // one word
  EXPECT_EQ(users.users[9].level, 3);
}

TEST(StateAnswersTest, ClockLogAndPtzPresetList) {
  DvrDeviceTimeRecord time{};
  ASSERT_EQ(Parse("supervisor/Time.cgi?action=get", &time, {"2011/4/17 Sunday 9:05:30"}), 1);
  // The weekday word stands between date and time, so the parser has to step over it to reach
  // 9:05:30. Sunday counts as 0 in wDayOfWeek.
  EXPECT_EQ(time.time.wYear, 2011);
  EXPECT_EQ(time.time.wSecond, 30);
  EXPECT_EQ(time.time.wDayOfWeek, 0);
  EXPECT_EQ(time.time.wMilliseconds, 0);

  DvrEventLogRecord log{};
  std::vector<std::string> lines;
  for (int i = 0; i < 20; ++i) lines.push_back(std::to_string(i) + " 2 2011/4/17 9:5:" + std::to_string(i) + " 7 text");
  ASSERT_EQ(Parse("supervisor/Log.cgi?action=query&type=event_log&command=latest", &log, lines), 1);
  EXPECT_EQ(log.entryCount, 18);
  EXPECT_EQ(log.entries[17].first, 17);
  EXPECT_EQ(log.entries[17].time.wSecond, 17);
  EXPECT_EQ(log.entries[17].third, 7);

  DvrPtzPresetListRecord presets{};
  lines.clear();
  for (int i = 1; i <= 20; ++i) lines.push_back("Preset." + std::to_string(i) + ".Name=P" + std::to_string(i));
  // A preset line that is not a Name comes first and must not use up an entry: entry 0 is still
  // preset 1.
  lines.insert(lines.begin(), "Preset.4.Pan=3");
  ASSERT_EQ(Parse("user/PTZ.cgi?action=query&info=preset_list", &presets, lines), 1);
  EXPECT_EQ(presets.entries[0].number, 1);
  EXPECT_EQ(presets.entries[15].number, 16);  // bounded to the record's entries
  EXPECT_STREQ(presets.entries[15].name, "P16");

  // The nines stand for old content, which makes the zeroing of pan visible.
  DvrPtzLocationRecord location{9, 9, 9, 9};
  ASSERT_EQ(Parse("user/PTZ.cgi?action=query&info=location", &location, {"Location-Tilt=4"}, false), 1);
  EXPECT_EQ(location.pan, 0);  // zeroed whatever clearFirst says
  EXPECT_EQ(location.tilt, 4);
}

TEST(StateAnswersTest, DiskListLinksSearchNodesBothWays) {
  DvrDiskListRecord disks{};
  // HDD lines and file lines are mixed on purpose: the two disks and the three files are counted
  // apart. The last file has a name only and still gets a node.
  ASSERT_EQ(Parse("supervisor/NetworkBk.cgi?action=query&type=hdd", &disks,
                  {"ACTIVE=3", "HDD=0", "a_very_long_file_name 1 2011/4/17 9:05:30", "HDD=2", "b 2 2011/4/18 1:2:3",
                   "c"}),
            1);
  EXPECT_EQ(disks.active, 3);
  EXPECT_EQ(disks.diskCount, 2);
  EXPECT_EQ(disks.disks[1], 2);
  ASSERT_EQ(disks.searchCount, 3);
  DvrSearchNode* a = disks.firstNode;
  ASSERT_NE(a, nullptr);
  // The name is cut to 15 characters, and the string comparison also needs the terminator after
  // them.
  EXPECT_STREQ(a->name, "a_very_long_fil");
  EXPECT_EQ(a->time.wMinute, 5);
  EXPECT_EQ(a->previous, nullptr);
  DvrSearchNode* b = a->next;
  EXPECT_EQ(b->previous, a);
  EXPECT_EQ(b->number, 2);
  DvrSearchNode* c = b->next;
  EXPECT_EQ(c, disks.lastNode);
  EXPECT_EQ(c->next, nullptr);
  EXPECT_STREQ(c->name, "c");
  // Each node is its own process heap block, and the holder of the record frees it. The three
  // pointers were read beforehand, so the loop follows no link of a freed node.
  for (DvrSearchNode* node : {a, b, c}) EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, node));
}

TEST(StateAnswersTest, LoginInformationAndCapabilityUseTheModelTable) {
  DvrLoginInfoRecord info{};
  ASSERT_EQ(Parse("guest/Login.cgi?", &info,
                  {"Firmware-Version=3.1", "Product-ID-Minor=IPCAM-MP3", "Stream-Format=H264", "x Stream-Format=no"}),
            1);
  EXPECT_EQ(info.deviceType, 32);  // the first row that begins with the received text
  EXPECT_STREQ(info.streamFormat, "H264");
  // Without clearing, an identifier that no row matches leaves the earlier device type 32 in
  // place.
  ASSERT_EQ(Parse("guest/Login.cgi?", &info, {"Product-ID-Minor=UNKNOWN"}, false), 1);
  EXPECT_EQ(info.deviceType, 32);

  DvrCapabilityRecord capability{};
  // Video.Format is the beginning of Video.Format.Default, and the longer key comes first here, so
  // a match on the shorter key alone would mix up the two values.
  ASSERT_EQ(Parse("nobody/Machine.cgi?action=get_capability", &capability,
                  {"Product.Type=DVR", "Product.ID=dvr8-t400", "Video.Input.Num=8", "Video.Format.Default=NTSC",
                   "Video.Format=NTSC,PAL", "Audio.Input.Num=1", "x Video.Output.Num=2"}),
            1);
  EXPECT_STREQ(capability.productType, "DVR");
  EXPECT_EQ(capability.deviceType, 40);
  EXPECT_EQ(capability.videoInputNum, 8);
  EXPECT_EQ(capability.videoOutputNum, -1);  // its key is not at the line start
  // A number the device does not send reads -1, which keeps it apart from a reported 0; the record
  // started out zeroed.
  EXPECT_EQ(capability.videoStreamNum, -1);
  EXPECT_STREQ(capability.videoFormat, "NTSC,PAL");
  EXPECT_STREQ(capability.videoFormatDefault, "NTSC");
  EXPECT_EQ(capability.audioInputNum, 1);
  EXPECT_EQ(capability.audioOutputNum, -1);
}

TEST(DeviceModelTest, FortyRowsOneTypeEachNoIdentifierALeadingPartOfAnother) {
  ASSERT_EQ(std::size(kDeviceModels), 40u);
  // Index 0 stays unused so that types 1 to 40 index directly. The range assertions must come
  // before the access. With 40 rows and no type seen twice, each number from 1 to 40 is taken.
  bool types[41] = {};
  for (const DeviceModel& model : kDeviceModels) {
    ASSERT_GE(model.deviceType, 1);
    ASSERT_LE(model.deviceType, 40);
    EXPECT_FALSE(types[model.deviceType]) << model.identifier;
    types[model.deviceType] = true;
    EXPECT_LE(model.identifier.size(), 63u);
    EXPECT_EQ(DeviceTypeForModel(model.identifier), model.deviceType);
    for (const DeviceModel& other : kDeviceModels) {
      if (&other != &model) {
        // The lookup takes the first row that begins with the given text, so an identifier leading
        // another one could be answered with the wrong row's type. Equal identifiers fail here
        // too.
        EXPECT_FALSE(other.identifier.starts_with(model.identifier)) << model.identifier;
      }
    }
  }
}

}  // namespace
}  // namespace onwatch::testing
