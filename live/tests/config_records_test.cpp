// The DVR and camera records (timers, channels, attached devices, detection,
// recording, presets, cruise sequences) and the whole configuration.
#include <gtest/gtest.h>

#include <cstring>

#include "dvr/onwatch.h"
#include "live/src/config/cgi_response_parser.h"

namespace onwatch {
namespace {

// Feeds hand-written answers of the form key=value to CgiResponseParser and checks which fields of
// the record they change. Parse puts the "0" and "OK" lines in front of the given lines, in the
// order given, and names the category in the request URL. The record travels as a void pointer, so
// the category and the type of the record must be chosen together: "DVR.*" with DvrDvrConfig, "*"
// with DvrConfigAllRecord. Each test starts from a zeroed record and asserts a result of 1 before
// it reads any field. Unless clearFirst is passed as false, values set before the call are
// expected to be wiped, apart from the write selection.
int Parse(const std::string& category, void* record, const std::vector<std::string>& lines, bool clearFirst = true) {
  std::string body = "0\nOK\n";
  for (const std::string& line : lines) body += line + "\n";
  CgiResponseParser parser;
  return parser.ParseResponse("http://h:80/cgi-bin/user/Config.cgi?action=get&category=" + category, body, record,
                              clearFirst);
}

TEST(DvrRecordTest, TimersChannelsDevicesAndDetection) {
  DvrDvrConfig dvr{};
  dvr.recordTimerLines[2].reserved[0] = 0xAB;  // reserved bytes are not touched... once cleared they are 0
  // The order of these lines matters, since some of them write the same field. Numbers in the keys
  // count from 1, so L3 is checked at index 2 and CH16 at index 15.
  ASSERT_EQ(Parse("DVR.*", &dvr,
                  {"DVR.Timer.Record.Enable=ON", "DVR.Timer.Record.L3.Time=ff,ff,0,0,ff,1",
                   "DVR.Timer.Motion.L7.Time=0x1,0x2", "DVR.Timer.Motion.L8.Time=1,1,1,1,1,1",
                   "DVR.Camera.CH16.Title=Back yard", "DVR.Camera.CH2.Cov=YES", "DVR.Camera.CH17.Title=x",
                   "DVR.Device.CH1.DeviceType=DOME", "DVR.Device.CH2.DeviceType=ptz", "DVR.Device.CH2.ID=4",
                   "DVR.Device.CH2.Protocol=ZRP450", "DVR.Device.CH2.Rate=115200",
                   "DVR.Detection.CH3.TS=4", "DVR.Detection.CH3.Threshold=9", "DVR.Detection.CH3.Alarm=N.O.",
                   "DVR.Detection.CH3.MaskArea=ff,0,a", "DVR.Record.GroupFix=FIX", "  DVR.Record.Quality=BEST",
                   "DVR.Record.Quality=NORMAL", "DVR.Record.ImageSize=FIELD", "DVR.Display.QuickStatus=ON"}),
            1);
  EXPECT_EQ(dvr.recordTimerEnable, 1);
  // The text "ff,ff,0,0,ff,1" is read as hexadecimal into six bytes. The comparison covers eight,
  // so the two after them must be zero as well.
  const uint8_t line3[8] = {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x01, 0, 0};
  EXPECT_EQ(std::memcmp(&dvr.recordTimerLines[2], line3, 8), 0);
  // The 0x prefix is accepted here, while the L3 line does without it.
  EXPECT_EQ(dvr.motionTimerLines[6].schedule[0], 1);
  EXPECT_EQ(dvr.motionTimerLines[6].schedule[1], 2);
  EXPECT_EQ(dvr.motionTimerLines[6].schedule[2], 0);  // beyond the count read: as it was
  EXPECT_STREQ(dvr.channels[15].title, "Back yard");
  EXPECT_EQ(dvr.channels[1].cov, 1);
  // DOME gives the number 255 and keeps its word in deviceTypeText, whereas ptz, even in lower
  // case, gives 1.
  EXPECT_EQ(dvr.devices[0].deviceType, 255);
  EXPECT_STREQ(dvr.devices[0].deviceTypeText, "DOME");
  EXPECT_EQ(dvr.devices[1].deviceType, 1);
  EXPECT_EQ(dvr.devices[1].id, 4);
  // Protocol and rate are stored as small codes, not as sent: ZRP450 becomes 2 and 115200 becomes
  // 5.
  EXPECT_EQ(dvr.devices[1].protocol, 2);
  EXPECT_EQ(dvr.devices[1].rate, 5);
  // The later line wins: TS stores 4, then Threshold overwrites it with 9. Swapping the two lines
  // in the answer would change the expected value.
  EXPECT_EQ(dvr.detection[2].ts, 9);  // TS and Threshold are one field
  EXPECT_EQ(dvr.detection[2].alarm, 1);
  // Mask values are hexadecimal without a prefix, so "a" in third place is 10 at index 2.
  EXPECT_EQ(dvr.detection[2].maskArea[0], 0xff);
  EXPECT_EQ(dvr.detection[2].maskArea[2], 0xa);
  EXPECT_EQ(dvr.groupFix, 1);             // FIX reads as what writes FIX back
  EXPECT_EQ(dvr.recordQuality, 2);        // recording keys count only at the line start
  EXPECT_EQ(dvr.recordImageSize, 2);
  EXPECT_EQ(dvr.display.quickStatus, 1);
}

// With a category that names one channel, the target is a lone DvrChannelConfig instead of the
// array inside DvrDvrConfig. The 5 in CH5 must therefore not be used as an offset into the record.
TEST(DvrRecordTest, OneChannelAnswerFillsTheSingleRecord) {
  DvrChannelConfig channel{};
  ASSERT_EQ(Parse("DVR.Camera.CH5.*", &channel,
                  {"DVR.Camera.CH5.Title=Five", "DVR.Camera.CH5.Brightness=60", "DVR.Camera.CH5.Record=NO"}),
            1);
  EXPECT_STREQ(channel.title, "Five");
  EXPECT_EQ(channel.brightness, 60);
  EXPECT_EQ(channel.record, 0);
}

// A preset's slot does not follow from its number. P7 arrives first and takes slot 0, P3 takes
// slot 1, and further lines with a known number go to the slot already holding it. Code that reads
// presets has to compare the number field, not index by it.
TEST(CameraRecordTest, PresetsLandInArrivalOrderOnePerNumber) {
  DvrCameraConfig camera{};
  ASSERT_EQ(Parse("Camera.*", &camera,
                  {"Camera.Preset.Count=2", "Camera.Preset.P7.No=7", "Camera.Preset.P7.Name=Door",
                   "Camera.Preset.P7.Pan=10", "Camera.Preset.P3.No=3", "Camera.Preset.P3.Focus=5",
                   "Camera.General.Iris.Max=11", "Camera.General.Mirror.Value=1", "Camera.Detection.MaskArea=1,2,3",
                   "Camera.System.Display=PRESET", "Camera.Tracking.LimitP2=4"}),
            1);
  EXPECT_EQ(camera.presetCount, 2);
  EXPECT_EQ(camera.presets[0].number, 7);
  EXPECT_STREQ(camera.presets[0].name, "Door");
  EXPECT_EQ(camera.presets[0].pan, 10);
  EXPECT_EQ(camera.presets[1].number, 3);
  EXPECT_EQ(camera.presets[1].focus, 5);
  EXPECT_EQ(camera.iris.max, 11);
  EXPECT_EQ(camera.mirror.value, 1);
  EXPECT_EQ(camera.detectionMaskArea[2], 3);
  EXPECT_EQ(camera.system.display, 2);
  EXPECT_EQ(camera.trackingLimitP2, 4);
}

// Anchor lines are placed by looking up their number in the order built from AnchorNo, so they
// have an effect only after both Count and AnchorNo have arrived. The two early PresetNo=5 lines
// are there to be dropped.
TEST(CameraRecordTest, CruiseAnchorsNeedACountAndAnAnchorList) {
  DvrCameraConfig camera{};
  ASSERT_EQ(Parse("Camera.*", &camera,
                  {"Camera.Cruise.Seq1.Anchor1.PresetNo=5",  // no count yet: nothing
                   "Camera.Cruise.Seq1.Count=2", "Camera.Cruise.Seq1.Anchor1.PresetNo=5",  // no anchor list yet
                   "Camera.Cruise.Seq1.AnchorNo=2;17;1", "Camera.Cruise.Seq1.Anchor2.PresetNo=6",
                   "Camera.Cruise.Seq1.Anchor2.DwellTime=9", "Camera.Cruise.Seq1.Anchor17.PresetNo=1",
                   "Camera.Cruise.Seq1.Anchor1.Speed.Zoom=3", "Camera.Cruise.Seq5.Name=x", "Camera.Cruise.Mode=AutoPan",
                   "Camera.Cruise.Seq1.Name=Round"}),
            1);
  const DvrCruiseSequence& seq = camera.sequences[0];
  EXPECT_EQ(seq.count, 2);
  EXPECT_STREQ(seq.anchorNo, "2;17;1");
  // From "2;17;1" the 17 is left out, which gives 2 and then 1, matching the count of 2. The other
  // fourteen bytes of the array are zero by initialisation, so the comparison also shows that
  // nothing was written behind them.
  const uint8_t order[16] = {2, 1};
  EXPECT_EQ(std::memcmp(seq.anchorOrder, order, 16), 0);
  // Anchor2 stands first in the order and so lands in slot 0, with its preset 6 and dwell time 9.
  EXPECT_EQ(seq.anchors[0].number, 2);
  EXPECT_EQ(seq.anchors[0].presetNo, 6);
  EXPECT_EQ(seq.anchors[0].dwellTime, 9);
  // Anchor1 is second in the order, hence slot 1.
  EXPECT_EQ(seq.anchors[1].speedZoom, 3);
  EXPECT_EQ(seq.anchors[1].number, 0);  // speed lines do not set the number
  // Anchor17 has no place in the order, so its PresetNo=1 must not spill into the next free slot.
  EXPECT_EQ(seq.anchors[2].presetNo, 0);
  EXPECT_STREQ(seq.name, "Round");
  EXPECT_EQ(camera.cruiseMode, 1);
}

TEST(ConfigAllTest, EveryPartIsFilledAndTheFirstKeyOfTheTableWins) {
  DvrConfigAllRecord all{};
  // A value set before the parse, to show that clearing the record spares the write selection. It
  // must still be 7 afterwards, although clearFirst is true here.
  all.writeSelection.sections = 7;
  ASSERT_EQ(Parse("*", &all,
                  {"General.DeviceTitle=Main", "Account.Maxuser=10", "Account.User1.Username=admin",
                   "Account.User1.Level=POWER USER", "Account.User2.Username=op", "Account.User2.Level=USER",
                   "Account.User31.Username=nobody", "Account.AnonymousLogin=ENABLE", "Network.WebPort=81",
                   "Network.SNTP.ServerName=ntp", "Video.I0.Framerate=15", "Notification.Method=MAIL",
                   "Audio.ActiveChannel=1", "DVR.Misc.Buzzer.Duration=4", "DVR.Misc.DaylightSaving.Enable=ON",
                   "Properties.Firmware.Version.Kernel=k2", "Camera.General.AGC.Min=2", "Misc.DaylightSaving.AdjustTime=1h",
                   "Misc.DaylightSaving.Enable=OFF"}),
            1);
  EXPECT_EQ(all.writeSelection.sections, 7u);
  EXPECT_STREQ(all.general.deviceTitle, "Main");
  EXPECT_EQ(all.account.maxUsers, 10);
  EXPECT_EQ(all.account.userCount, 2);  // user 31 changes nothing
  // "POWER USER" contains "USER", so the two levels must be told apart by the whole value: the
  // first gives 1, the second 2.
  EXPECT_EQ(all.account.users[0].level, 1);
  EXPECT_EQ(all.account.users[1].level, 2);
  EXPECT_EQ(all.account.anonymousLogin, 1);
  EXPECT_EQ(all.network.webPort, 81);
  EXPECT_STREQ(all.network.sntp.serverName, "ntp");
  // One Framerate line fills two fields, the value read and the value to be written back.
  EXPECT_EQ(all.video.framerate, 15);
  EXPECT_EQ(all.video.framerateToWrite, 15);
  EXPECT_EQ(all.notification.method, 1);
  EXPECT_EQ(all.audio.activeChannel, 1);
  EXPECT_EQ(all.dvr.misc.buzzerDuration, 4);
  // The key "Misc.DaylightSaving.Enable" is also the tail of the DVR key. The DVR's ON must
  // survive the OFF that comes later for the camera.
  EXPECT_EQ(all.dvr.misc.daylightSavingEnable, 1);
  EXPECT_EQ(all.daylight.enable, 0);  // the DVR's own line is not the camera's
  EXPECT_STREQ(all.daylight.adjustTime, "1h");
  EXPECT_STREQ(all.properties.kernelVersion, "k2");
  EXPECT_EQ(all.camera.agc.min, 2);
}

TEST(ConfigAllTest, AnswerOfOneCategoryChangesOnlyItsOwnRecord) {
  DvrDaylightSavingConfig daylight{};
  // Only the third line belongs to the requested category. The first ends in a key of this record
  // but starts with DVR, so enable has to stay 0.
  ASSERT_EQ(Parse("Misc.DaylightSaving.*", &daylight,
                  {"DVR.Misc.DaylightSaving.Enable=ON", "General.Maxlog=3", "Misc.DaylightSaving.DaylightStart=3/1"}),
            1);
  EXPECT_EQ(daylight.enable, 0);
  EXPECT_STREQ(daylight.daylightStart, "3/1");
  DvrGeneralConfig general{};
  // Seeds a field that the answer does not mention, so that a parse which cleared the record would
  // be noticed.
  general.maxLog = 5;
  ASSERT_EQ(Parse("General.*", &general, {"General.TurboStep=2"}, /*clearFirst=*/false), 1);
  EXPECT_EQ(general.maxLog, 5);  // without clearing only the named fields change
  EXPECT_EQ(general.turboStep, 2);
}

}  // namespace
}  // namespace onwatch
