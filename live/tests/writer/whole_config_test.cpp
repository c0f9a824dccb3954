// The whole-configuration write (code 1): items by section and selection, the
// channel count, the DDNS registration and its failure path, the session
// updates after success, and a write of every item at its longest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "live/src/cgi/base64.h"
#include "live/src/whole_config/config_items.h"
#include "live/tests/writer/writer_fixture.h"

namespace onwatch::testing {
namespace {

// Fills a zeroed DvrConfigAllRecord, selects sections and items in it, and compares the one
// request that the whole-configuration write sends. The sections word opens a section and a word
// per section picks its items, while channel entries and timer lines carry selections of their
// own. With the DDNS service a registration request goes out before the device's write, and its
// outcome decides which items the device still gets. After an accepted write the tests look at
// what sessions keep: the camera title, the DVR title block and the flag in the caller's record.
// The DDNS server setting belongs to no session, so it is cleared after each test.
const std::string kSet = "user/Config.cgi?action=set";

class WholeConfigTest : public WriterTest {
 protected:
  void TearDown() override {
    // The server is set for the library as a whole, so without this a server set in one test would
    // still be there in the next.
    LiveSetDdnsServer(nullptr);
    WriterTest::TearDown();
  }
  // A zeroed record (the heap: it is 14764 bytes).
  static std::unique_ptr<DvrConfigAllRecord> Blank() { return std::make_unique<DvrConfigAllRecord>(); }
};

TEST_F(WholeConfigTest, ItemsOfEachSectionInTheirOrder) {
  const int session = LoginDevice(30);
  // Each case fills its own blank record through set. The items are the exact text after
  // action=set, and an empty text means that a bare write is expected.
  struct Case {
    const char* name;
    std::function<void(DvrConfigAllRecord&)> set;
    std::string items;
  } cases[] = {
      {"network: only the selected items",
       [](DvrConfigAllRecord& r) {
         r.writeSelection.sections = 0x4;
         // 0x6 is IPAddress (0x2) and DefaultRouter (0x4). The subnet mask is filled but not
         // selected, so it must not appear.
         r.writeSelection.network = 0x6;
         SetText(r.network.ipAddress, "10.1.2.3");
         SetText(r.network.defaultRouter, "10.1.2.254");
         SetText(r.network.subnetMask, "255.0.0.0");
       },
       "&Network.IPAddress=10.1.2.3&Network.DefaultRouter=10.1.2.254"},
      {"network: a boot protocol outside its names gives no item",
       [](DvrConfigAllRecord& r) {
         r.writeSelection.sections = 0x4;
         // 0x71 is the boot protocol (0x1), the web port (0x10) and the two PPPoE texts (0x20 and
         // 0x40). Protocol 7 has no name, so only three of the four items are sent.
         r.writeSelection.network = 0x71;
         r.network.bootProto = 7;
         r.network.webPort = 8080;
         SetText(r.network.pppoeUsername, "pp user");
         SetText(r.network.pppoePassword, "p&w");
       },
       "&Network.WebPort=8080&Network.PPPOE.Username=pp%20user&Network.PPPOE.Password=p%26w"},
      {"general and notification",
       [](DvrConfigAllRecord& r) {
         r.writeSelection.sections = 0x3;
         r.writeSelection.general = 0x1;
         r.writeSelection.notification = 0x3F;
         SetText(r.general.deviceTitle, "Front");
         // In order: alarm on, motion off, duration 12, method 2 (BOTH), media type 1 (JPEG) and
         // record time 30.
         r.notification = {1, 0, 12, 2, 1, 30};
       },
       "&General.DeviceTitle=Front&Notification.Trigger.Alarm=ENABLE&Notification.Trigger.Motion=DISABLE"
       "&Notification.Trigger.Duration=12&Notification.Method=BOTH&Notification.MediaType=JPEG"
       "&Notification.RecordTime=30"},
      {"dns, mail, ftp and UPnP, UPnP after FTP",
       [](DvrConfigAllRecord& r) {
         // All four sections take their values from the network structure. UPnP has the highest
         // bit, 0x10000, yet its items come right after those of FTP: the request follows the
         // order of the sections, not of the bits.
         r.writeSelection.sections = 0x8 | 0x10 | 0x20 | 0x10000;
         r.writeSelection.dns = 0x7F;
         r.writeSelection.mail = 0x3F;
         r.writeSelection.ftp = 0x1F;
         r.writeSelection.upnp = 0x3;
         DvrNetworkConfig& n = r.network;
         SetText(n.dnsServer1, "1.1.1.1");
         SetText(n.dnsServer2, "8.8.8.8");
         n.dnsUpdateEnabled = 1;
         SetText(n.dnsUpdateUsername, "du");
         // The password to write has its own field, separate from dnsUpdatePassword, which this
         // case leaves empty.
         SetText(n.dnsUpdatePasswordToWrite, "new");
         SetText(n.dnsUpdateDomain, "me.dyn.example");
         // Service 1 is written as dyndns. Service 3, used by the DDNS tests below, is the one
         // that needs a registration.
         n.dnsName = 1;
         // SMTP authentication is not set here, so its flag stays 0 and is sent as NO together
         // with the user name and password.
         SetText(n.smtpMailServer, "smtp.example");
         SetText(n.smtpSender, "cam@example");
         SetText(n.smtpAuthUsername, "mu");
         SetText(n.smtpAuthPassword, "mp");
         SetText(n.smtpReceivers, "a@x;b@y");
         SetText(n.ftpUsername, "fu");
         SetText(n.ftpPassword, "fp");
         n.ftpPort = 21;
         SetText(n.ftpServer, "ftp.example");
         SetText(n.ftpDirectory, "/up load");
         n.upnpEnabled = 1;
         SetText(n.upnpFriendlyName, "Cam 1");
       },
       "&Network.DNSServer1=1.1.1.1&Network.DNSServer2=8.8.8.8&Network.DNSUpdate.Enabled=YES"
       "&Network.DNSUpdate.Username=du&Network.DNSUpdate.Password=new&Network.DNSUpdate.Domain=me.dyn.example"
       "&Network.DNSUpdate.DNSName=dyndns&Network.SMTP.MailServer=smtp.example&Network.SMTP.Sender=cam%40example"
       "&Network.SMTP.Authentication.Enabled=NO&Network.SMTP.Authentication.Username=mu"
       "&Network.SMTP.Authentication.Password=mp&Network.SMTP.Receivers=a%40x%3Bb%40y&Network.FTP.Username=fu"
       "&Network.FTP.Password=fp&Network.FTP.Port=21&Network.FTP.Server=ftp.example"
       "&Network.FTP.Directory=%2Fup%20load&Network.UPNP.Enabled=YES&Network.UPNP.FriendlyName=Cam%201"},
      {"video: H264 settings before the frame rate",
       [](DvrConfigAllRecord& r) {
         r.writeSelection.sections = 0x40;
         r.writeSelection.video = 0x7FF;
         DvrVideoConfig& v = r.video;
         SetText(v.jpegResolution.text, "VGA");
         SetText(v.jpegQuality.text, "HIGH");
         SetText(v.mpeg4Resolution.text, "CIF");
         SetText(v.mpeg4Quality.text, "BEST");
         SetText(v.h264Resolution.text, "4CIF");
         SetText(v.h264Quality.text, "BASIC");
         // The current frame rate, which is not sent. Having 25 here and 15 in the field below
         // shows which of the two is read.
         v.framerate = 25;
         v.framerateToWrite = 15;  // the value to write
         v.streamFormat = 0;
         v.system = 1;
         v.adslSpeed = 64;
         // Written by the video section although it lives in the camera structure. It appears
         // between StreamFormat and System.
         r.camera.system.exposureLimits = 3;
       },
       "&Video.I0.Jpeg.Resolution=VGA&Video.I0.Jpeg.Quality=HIGH&Video.I0.Mpeg4.Resolution=CIF"
       "&Video.I0.Mpeg4.Quality=BEST&Video.I0.H264.Resolution=4CIF&Video.I0.H264.Quality=BASIC"
       "&Video.I0.Framerate=15&Video.I0.StreamFormat=MPEG4&Camera.System.ExposureLimits=3&Video.I0.System=PAL"
       "&Video.I0.AdslSpeed=64"},
      {"DVR system and recording",
       [](DvrConfigAllRecord& r) {
         // 0x80 is the DVR system section with ten items, 0x200 the recording section with eleven.
         r.writeSelection.sections = 0x80 | 0x200;
         r.writeSelection.dvrSystem = 0x3FF;
         r.writeSelection.dvrRecording = 0x7FF;
         DvrMiscConfig& m = r.dvr.misc;
         // The host ID is a text, so its leading zeros survive as 007.
         SetText(m.hostId, "007");
         m.videoSystem = 0;
         m.deInterlace = 1;
         m.daylightSavingEnable = 0;
         SetText(m.adjustTime, "+1:00");
         SetText(m.daylightStart, "3/Last/Sun 02:00");
         SetText(m.daylightEnd, "10/Last/Sun 03:00");
         m.menuAutoKeyLock = 5;
         SetText(m.serialType, "RS485");
         SetText(m.baudRate, "9600");
         DvrDvrConfig& d = r.dvr;
         SetText(d.recordImageSizeText, "FRAME");
         SetText(d.recordQualityText, "HIGH");
         d.preAlarmRecord = 1;
         d.overwrite = 0;
         d.manualRecord = 1;
         d.manualRecordIps = 30;
         d.eventRecord = 0;
         d.eventRecordIps = 15;
         d.timerRecord = 1;
         d.timerRecordIps = 5;
         // Zero still has a name here, GROUP. As with the other enumerated fields, 0 does not mean
         // unset.
         d.groupFix = 0;
       },
       "&DVR.Misc.Interface.HostID=007&DVR.Misc.VideoSystem=NTSC&DVR.Misc.DeInterlace=ON"
       "&DVR.Misc.DaylightSaving.Enable=OFF&DVR.Misc.DaylightSaving.AdjustTime=%2B1%3A00"
       "&DVR.Misc.DaylightSaving.DaylightStart=3%2FLast%2FSun%2002%3A00"
       "&DVR.Misc.DaylightSaving.DaylightEnd=10%2FLast%2FSun%2003%3A00&DVR.Misc.MenuOpration.AutoKeyLock=5"
       "&DVR.Misc.Interface.SerialType=RS485&DVR.Misc.Interface.BaudRate=9600&DVR.Record.ImageSize=FRAME"
       "&DVR.Record.Quality=HIGH&DVR.Record.PreAlarmRecord=ON&DVR.Record.Overwrite=NO&DVR.Record.ManualRecord=ON"
       "&DVR.Record.ManualRecordIPS=30&DVR.Record.EventRecord=OFF&DVR.Record.EventRecordIPS=15"
       "&DVR.Record.TimerRecord=ON&DVR.Record.TimerRecordIPS=5&DVR.Record.GroupFix=GROUP"},
      {"timer lines go by their line selections even when the word is 0",
       [](DvrConfigAllRecord& r) {
         r.writeSelection.sections = 0x400;
         // Bit n stands for line n + 1, so 0x41 sends L1 and L7. The section's own word,
         // dvrTimers, stays 0 and does not hold the lines back.
         r.dvr.recordTimerLineSelection = 0x41;
         // Only the first six bytes are sent, each in hexadecimal without padding, so 0 becomes
         // 0x0 and 1 becomes 0x1. The pair 9, 9 has no place in the item.
         r.dvr.recordTimerLines[0] = {{0xFF, 0xFF, 0, 0, 0xFF, 1}, {9, 9}};
         r.dvr.recordTimerLines[6] = {{1, 2, 3, 4, 5, 0xAB}, {}};
         r.dvr.motionTimerLineSelection = 0x2;
         r.dvr.motionTimerLines[1] = {{0, 0, 0, 0, 0, 0x10}, {}};
       },
       "&DVR.Timer.Record.L1.Time=0xff,0xff,0x0,0x0,0xff,0x1&DVR.Timer.Record.L7.Time=0x1,0x2,0x3,0x4,0x5,0xab"
       "&DVR.Timer.Motion.L2.Time=0x0,0x0,0x0,0x0,0x0,0x10"},
      {"timer enables around their lines",
       [](DvrConfigAllRecord& r) {
         r.writeSelection.sections = 0x400;
         // 0x3 selects both enables. The motion one was left at 0 and is sent as OFF, followed by
         // its selected line. That line is blank but still goes out, as six zeros.
         r.writeSelection.dvrTimers = 0x3;
         r.dvr.recordTimerEnable = 1;
         r.dvr.motionTimerLineSelection = 0x1;
       },
       "&DVR.Timer.Record.Enable=ON&DVR.Timer.Motion.Enable=OFF&DVR.Timer.Motion.L1.Time=0x0,0x0,0x0,0x0,0x0,0x0"},
      {"DVR alarm and display; a date format outside its names gives no item",
       [](DvrConfigAllRecord& r) {
         r.writeSelection.sections = 0x800 | 0x1000;
         r.writeSelection.dvrAlarm = 0xFF;
         r.writeSelection.dvrDisplay = 0x7F;
         DvrMiscConfig& m = r.dvr.misc;
         m.externalIo = 1;
         m.buzzerEnable = 0;
         m.buzzerMotion = 1;
         m.buzzerAlarm = 0;
         m.buzzerVideoLoss = 1;
         m.buzzerKeyInput = 0;
         m.buzzerDuration = 10;
         m.dateFormat = 3;
         // The alarm section also writes the notification method, which is kept in the
         // notification structure. 3 is NONE.
         r.notification.method = 3;
         // The three durations come first in the structure but last in the request, after title,
         // event and quick status. Of the seven display items selected only six are sent, because
         // date format 3 has no name.
         r.dvr.display = {5, 6, 7, 1, 0, 1};
       },
       "&DVR.Misc.Interface.ExternalIO=ON&DVR.Misc.Buzzer.Enable=OFF&DVR.Misc.Buzzer.Motion.Enable=ON"
       "&DVR.Misc.Buzzer.Alarm.Enable=OFF&DVR.Misc.Buzzer.VideoLoss.Enable=ON&DVR.Misc.Buzzer.KeyInput.Enable=OFF"
       "&DVR.Misc.Buzzer.Duration=10&Notification.Method=NONE&DVR.Display.Title=ON&DVR.Display.Event=OFF"
       "&DVR.Display.QuickStatus=ON&DVR.Display.FullScrSeqDuration=5&DVR.Display.QuadSeqDuration=6"
       "&DVR.Display.CallMonitorDuration=7"},
      {"camera image, system, tracking and daylight saving",
       [](DvrConfigAllRecord& r) {
         // Four sections at once: image (0x2000), system (0x4000), tracking (0x8000) and daylight
         // saving (0x20000).
         r.writeSelection.sections = 0x2000 | 0x4000 | 0x8000 | 0x20000;
         r.writeSelection.cameraImage = 0x3FF;
         r.writeSelection.cameraSystem = 0x7FF;
         r.writeSelection.cameraTracking = 0x7;
         r.writeSelection.cameraDaylight = 0x7F;  // bits 0x1..0x4 select nothing
         // The ten image values are all different, so an item that reads its neighbour's field is
         // noticed.
         DvrCameraConfig& c = r.camera;
         c.backLight.value = 1;
         c.mirror.value = 2;
         c.colorness.value = 3;
         c.brightness.value = 4;
         c.agc.value = 5;
         c.sharpness.value = 6;
         c.iris.value = 7;
         c.whiteBalance.value = 8;
         c.shutter.value = 9;
         c.autoFocus.value = 10;
         c.system.display = 2;
         SetText(c.system.position, "U-L");
         c.system.id = 4;
         SetText(c.system.turboStep, "2");
         SetText(c.system.baudrate, "9600");
         c.system.localControl = 0;
         c.system.isTiltUpLimit = 1;
         c.system.speedPan = 11;
         c.system.speedTilt = 12;
         c.system.speedZoom = 13;
         c.system.speedFocus = 14;
         // The tracking limits are signed, and -5 must keep its sign in the request.
         c.trackingLimitP1 = -5;
         c.trackingLimitP2 = 5;
         c.trackingTime = 60;
         r.daylight.enable = 1;
         SetText(r.daylight.adjustTime, "60");
         SetText(r.daylight.daylightStart, "a");
         SetText(r.daylight.daylightEnd, "b");
       },
       "&Camera.General.BackLight.Value=1&Camera.General.Mirror.Value=2&Camera.General.Colorness.Value=3"
       "&Camera.General.Brightness.Value=4&Camera.General.AGC.Value=5&Camera.General.Sharpness.Value=6"
       "&Camera.General.Iris.Value=7&Camera.General.WhiteBalance.Value=8&Camera.General.Shutter.Value=9"
       "&Camera.General.AutoFocus.Value=10&Camera.System.Display=PRESET&Camera.System.Position=U-L"
       "&Camera.System.ID=4&Camera.System.TurboStep=2&Camera.System.Baudrate=9600"
       "&Camera.System.LocalControl=DISABLE&Camera.System.IsTiltUpLimit=YES&Camera.System.Speed.Pan=11"
       "&Camera.System.Speed.Tilt=12&Camera.System.Speed.Zoom=13&Camera.System.Speed.Focus=14"
       "&Camera.Tracking.LimitP1=-5&Camera.Tracking.LimitP2=5&Camera.Tracking.Time=60"
       "&Misc.DaylightSaving.Enable=ON&Misc.DaylightSaving.AdjustTime=60&Misc.DaylightSaving.DaylightStart=a"
       "&Misc.DaylightSaving.DaylightEnd=b"},
      {"a section with an empty word sends the bare write",
       [](DvrConfigAllRecord& r) { r.writeSelection.sections = 0x4; }, ""},
      // A written value may hold a parameter name; the device's acceptance still counts.
      {"a value naming a category",
       [](DvrConfigAllRecord& r) {
         r.writeSelection.sections = 0x1 | 0x4;
         // The title "category" and the address are single items in different sections, which
         // shows that the odd value does not disturb the items after it.
         r.writeSelection.general = 0x1;
         r.writeSelection.network = 0x2;
         SetText(r.general.deviceTitle, "category");
         SetText(r.network.ipAddress, "10.0.0.9");
       },
       "&General.DeviceTitle=category&Network.IPAddress=10.0.0.9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new record for each case, so that no selection or value from an earlier case leaks into
    // this one.
    auto record = Blank();
    c.set(*record);
    EXPECT_TRUE(Writes(session, ONWATCH_WRITE_ALL, record.get(), {kSet + c.items}));
  }
}

// Counts the channel entries that are written for different types and reported counts. The rule
// differs from the colour write: type 7 reporting 16 sends all 16 here, while the colour write
// stops at 4, so the two must not be assumed to share one count.
TEST_F(WholeConfigTest, ChannelCountFromTheTypeOrTheConnectBlock) {
  // Gives the title items of channels 1 to count, or an empty text for 0, which then expects the
  // bare write.
  auto titles = [](int count) {
    std::string items;
    for (int n = 1; n <= count; ++n) items += "&DVR.Camera.CH" + std::to_string(n) + ".Title=T" + std::to_string(n);
    return items;
  };
  auto record = Blank();
  record->writeSelection.sections = 0x100;
  // Every entry has a title and selects it, so only the channel count can shorten the request.
  for (int n = 0; n < DVR_CHANNELS; ++n) {
    record->dvr.channels[n].writeSelection = 0x1;
    SetText(record->dvr.channels[n].title, "T" + std::to_string(n + 1));
  }
  struct Case {
    uint16_t type;
    // Ignored where the type fixes the count: type 18 reporting 4 still writes 16. Without such a
    // type the count is used if it is within range, so 39 with 6 writes 6, and 2 with 17 writes
    // none.
    int32_t reported;
    // With 0 the write is still sent, without items, and succeeds. Having no channels is not a
    // refusal here.
    int written;
  } cases[] = {{0, 8, 8}, {18, 4, 16}, {7, 16, 16}, {26, 0, 8}, {36, 0, 4}, {39, 6, 6}, {39, 0, 0}, {2, 17, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " reported " << c.reported);
    const int session = LoginDevice(c.type, {}, kDeviceAddress, c.reported);
    EXPECT_TRUE(Writes(session, ONWATCH_WRITE_ALL, record.get(), {kSet + titles(c.written)}));
    Logout(static_cast<unsigned char>(session));
  }
  // Each channel entry carries its own selection.
  const int session = LoginDevice(37);
  // 0x6 is Cov (0x2) and Record (0x4), so CH1 sends no title, and its Record, left at 0, becomes
  // NO. CH2 selects nothing, CH3 only Record, and CH4 keeps its title bit. Entries 5 to 16 still
  // select a title but lie beyond the four channels of type 37.
  record->dvr.channels[0].writeSelection = 0x6;
  record->dvr.channels[0].cov = 1;
  record->dvr.channels[1].writeSelection = 0;
  record->dvr.channels[2].writeSelection = 0x4;
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_ALL, record.get(),
                     {kSet + "&DVR.Camera.CH1.Cov=YES&DVR.Camera.CH1.Record=NO&DVR.Camera.CH3.Record=NO"
                             "&DVR.Camera.CH4.Title=T4"}));
}

TEST_F(WholeConfigTest, Base64OfTheRfc4648Vectors) {
  // The empty text has no account, so its vector ("") reads as none.
  EXPECT_EQ(Base64Encode(""), std::nullopt);
  // The texts grow from one to six bytes, so both padding lengths and the unpadded form each occur
  // twice.
  for (auto [text, encoded] : {std::pair{"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
                               {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}}) {
    EXPECT_EQ(Base64Encode(text), encoded) << text;
  }
}

// Adds a record that asks for the DDNS service and the fixed start of the registration URL. Each
// test appends the part that depends on the selected items, from the host name or password to the
// operation number.
class DdnsTest : public WholeConfigTest {
 protected:
  // A write of the DNS items with the DDNS service, and the device's items.
  std::unique_ptr<DvrConfigAllRecord> DdnsRecord(uint32_t dnsItems) {
    auto r = Blank();
    r->writeSelection.sections = 0x8;
    r->writeSelection.dns = dnsItems;
    DvrNetworkConfig& n = r->network;
    n.dnsName = 3;
    SetText(n.dnsUpdateUsername, "owner");
    // Two different passwords: the old one proves the account to the DDNS server, the new one is
    // what the server and the device are given.
    SetText(n.dnsUpdatePassword, "old pass");
    SetText(n.dnsUpdatePasswordToWrite, "new&pass");
    SetText(n.dnsUpdateDomain, "cam.ddns.example");
    SetText(n.ddnsAuthText, "x7Kq");
    SetText(n.ddnsAuthCookie, "id=5; t=9");
    return r;
  }
  const std::string kServer = "http://ddns.example/";
  // Base64 of "owner:old pass", percent-encoded.
  const std::string kAccount = "b3duZXI6b2xkIHBhc3M%3D";
  // Built from kServer and kAccount, which must stay declared above it, since members are
  // initialised in the order of their declaration.
  const std::string kRegistration = kServer + "cgi-bin/ddns_orvane_final.cgi?Account=" + kAccount +
                                    "&Authenticate=x7Kq&AuthenticateCookie=id%3D5%3B%20t%3D9";
  const std::string kPasswordItem = "&Network.DNSUpdate.Password=new%26pass";
  const std::string kDomainItem = "&Network.DNSUpdate.Domain=cam.ddns.example";
};

TEST_F(DdnsTest, RegistrationOperations) {
  LiveSetDdnsServer(kServer.c_str());
  const int session = LoginDevice(2);
  struct Case {
    // 0x10 is the password item and 0x20 the domain item. Both together give operation 6, the
    // domain alone 2, the password alone 1, and the registration carries only the values that were
    // selected.
    uint32_t items;
    std::string operation, deviceItems;
  } cases[] = {
      {0x30, "&HostName=cam.ddns.example&NewMachinePassword=new%26pass&Operation=6", kPasswordItem + kDomainItem},
      {0x20, "&HostName=cam.ddns.example&Operation=2", kDomainItem},
      {0x10, "&NewMachinePassword=new%26pass&Operation=1", kPasswordItem},
  };
  for (const Case& c : cases) {
    auto record = DdnsRecord(c.items);
    const std::string registration = kRegistration + c.operation;
    engine.SetAnswer(registration, "whatever the server says");  // not examined
    Accept({kSet + c.deviceItems});
    // Drops the calls made by the login and by the previous case, so that the count of two below
    // covers this write alone.
    engine.ClearCalls();
    EXPECT_EQ(SetDeviceConfig(session, ONWATCH_WRITE_ALL, record.get()), 1);
    const auto calls = engine.CallsOf(EngineCall::kCgiRequest);
    // An ASSERT, because the checks below index both calls and would read past the end if one were
    // absent.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].url, registration);
    // The registration signs in as the DDNS user with the old password. The device's write that
    // follows uses the session's own login.
    EXPECT_EQ(calls[0].credentials, "owner:old pass");
    EXPECT_EQ(calls[1].url, kBase + kSet + c.deviceItems);
    EXPECT_EQ(calls[1].credentials, "admin:secret");
    // The result is handed back in the caller's record, which is therefore changed by the write.
    EXPECT_EQ(record->network.ddnsRegistered, 1);
  }
}

// A failed registration does not stop the device's write: the password and domain are left out and
// the other selected items still go. The three cases fail at different points, two of them before
// any request to the DDNS server.
TEST_F(DdnsTest, FailedRegistrationLeavesTheDdnsItemsOut) {
  const int session = LoginDevice(2);
  struct Case {
    const char* name;
    const char* server;
    int serverResult;
    const char* userName;
    std::string userItem;
    // Requests to the DDNS server before the failure shows: 0 when no URL can be built, 1 when the
    // server was asked and did not answer.
    size_t registrationRequests;
  } cases[] = {
      {"no server set", "", 1, "owner", "owner", 0},
      {"the server does not answer", kServer.c_str(), 0, "owner", "owner", 1},
      {"a user name that has no Base64 account", kServer.c_str(), 1, "own\xE9r", "own%E9r", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LiveSetDdnsServer(c.server);
    // Selects the password and domain (0x30), the user name (0x8) and the first DNS server (0x1).
    // Only the last two may reach the device.
    auto record = DdnsRecord(0x30 | 0x8 | 0x1);
    // The third case uses a byte outside ASCII. It rules out the Base64 account, but the device's
    // item can still carry it, percent-encoded as %E9.
    SetText(record->network.dnsUpdateUsername, c.userName);
    SetText(record->network.dnsServer1, "9.9.9.9");
    engine.SetAnswer(kRegistration + "&HostName=cam.ddns.example&NewMachinePassword=new%26pass&Operation=6", "",
                     c.serverResult);
    const std::string write = kSet + "&Network.DNSServer1=9.9.9.9&Network.DNSUpdate.Username=" + c.userItem;
    Accept({write});
    engine.ClearCalls();
    // The return value speaks for the device's write alone. The failed registration shows only in
    // ddnsRegistered, which stays 0.
    EXPECT_EQ(SetDeviceConfig(session, ONWATCH_WRITE_ALL, record.get()), 1);
    const std::vector<std::string> urls = engine.RequestedUrls();
    // One more than the DDNS requests, for the device's own write, which comes last.
    ASSERT_EQ(urls.size(), c.registrationRequests + 1);
    EXPECT_EQ(urls.back(), kBase + write);
    EXPECT_EQ(record->network.ddnsRegistered, 0);
  }
  // With no server set, the DDNS image query fails too.
  LiveSetDdnsServer("");
  DvrDdnsImageRecord image{};
  engine.ClearCalls();
  EXPECT_EQ(GetDeviceConfig(session, ONWATCH_QUERY_DDNS_IMAGE, nullptr, &image), 0);
  EXPECT_TRUE(engine.RequestedUrls().empty());
}

TEST_F(DdnsTest, NoRegistrationWhenNoneIsNeeded) {
  LiveSetDdnsServer(kServer.c_str());
  const int session = LoginDevice(2);
  auto record = DdnsRecord(0x30);
  record->network.dnsName = 1;  // another service
  // Only the device's request is expected although a server is set, because service 1 needs no
  // registration. Password and domain are then sent like any other item.
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_ALL, record.get(), {kSet + kPasswordItem + kDomainItem}));
  // The flag becomes 1 without any registration request, so it does not prove that the DDNS server
  // was asked.
  EXPECT_EQ(record->network.ddnsRegistered, 1);
  // The device refuses: the flag stays.
  record->network.ddnsRegistered = 0;
  engine.SetAnswer(kBase + kSet + kPasswordItem + kDomainItem, "-1\n");
  EXPECT_EQ(SetDeviceConfig(session, ONWATCH_WRITE_ALL, record.get()), 0);
  EXPECT_EQ(record->network.ddnsRegistered, 0);
}

TEST_F(WholeConfigTest, DeviceTitleOfEverySessionOfTheDevice) {
  // Sessions 1, 3 and 5 reach the same device (the address in any case, the
  // same port); 2 has another port, 4 another address.
  FakeDevice camera;
  camera.deviceType = 2;
  for (const char* address : {"cam.example", "CAM.Example", "other.example"}) engine.SetDevice(address, camera);
  // The logins receive sessions 1 to 5 in this order, and the rest of the test relies on those
  // numbers.
  for (auto [address, port] : {std::pair{"cam.example", 80}, {"cam.example", 81}, {"CAM.Example", 80},
                               {"other.example", 80}, {"cam.example", 80}}) {
    DvrLoginParams block = HostBlock(address, "admin", "secret", static_cast<uint16_t>(port));
    ASSERT_GT(Login(0, nullptr, &block, nullptr, 0), 0);
  }
  // Throws away what the logins reported to the recorder, so that later reads hold only the
  // effects of the writes.
  TakeRecorderCalls();
  // The blanks around the title are part of the value and are sent encoded, two before and one
  // after. The host is spelt as session 1 logged in with it.
  const std::string url = "http://cam.example:80/cgi-bin/" + kSet + "&General.DeviceTitle=%20%20Lobby%20";
  engine.SetAnswer(url, Accepted({}));
  auto record = Blank();
  record->writeSelection.sections = 0x1;
  record->writeSelection.general = 0x1;
  SetText(record->general.deviceTitle, "  Lobby ");
  for (int s = 1; s <= 5; ++s) SetText(Record(s).login.cameraTitle, "old");

  // A refused write changes no title.
  engine.SetAnswer(url, "-1\n");
  EXPECT_EQ(SetDeviceConfig(1, ONWATCH_WRITE_ALL, record.get()), 0);
  EXPECT_STREQ(Record(1).login.cameraTitle, "old");
  EXPECT_TRUE(TakeRecorderCalls().empty());

  engine.SetAnswer(url, Accepted({}));
  EXPECT_EQ(SetDeviceConfig(1, ONWATCH_WRITE_ALL, record.get()), 1);
  // The sessions keep the title without its outer blanks, while the recorder below is given it
  // with them.
  for (int s : {1, 3, 5}) EXPECT_STREQ(Record(s).login.cameraTitle, "Lobby") << s;
  for (int s : {2, 4}) EXPECT_STREQ(Record(s).login.cameraTitle, "old") << s;
  std::vector<std::pair<int, std::string>> updates;
  for (const RecorderCall& call : TakeRecorderCalls()) {
    if (call.function == "UpdateTitle") updates.emplace_back(call.session, call.text1);
  }
  // The writing session is told first, then the others in ascending order. With session 1 writing,
  // this looks like plain ascending order.
  EXPECT_EQ(updates, (std::vector<std::pair<int, std::string>>{{1, "  Lobby "}, {3, "  Lobby "}, {5, "  Lobby "}}));

  // An empty title: each session is known to the recorder by its own name.
  SetText(record->general.deviceTitle, "");
  // Session 3 writes this time, so the URL has the host in its own spelling, CAM.Example.
  engine.SetAnswer("http://CAM.Example:80/cgi-bin/" + kSet + "&General.DeviceTitle=", Accepted({}));
  EXPECT_EQ(SetDeviceConfig(3, ONWATCH_WRITE_ALL, record.get()), 1);
  updates.clear();
  for (const RecorderCall& call : TakeRecorderCalls()) {
    if (call.function == "UpdateTitle") updates.emplace_back(call.session, call.text1);
  }
  // Session 3 now comes before 1 and 5, which shows that the writer leads. In place of the empty
  // title each session gets a name made from its own number.
  EXPECT_EQ(updates, (std::vector<std::pair<int, std::string>>{{3, "Live3"}, {1, "Live1"}, {5, "Live5"}}));
}

TEST_F(WholeConfigTest, DvrTitleBlockFollowsTheWrite) {
  auto record = Blank();
  record->writeSelection.sections = 0x100 | 0x1000;
  // 0x41 is the display title (0x1) and the date format (0x40).
  record->writeSelection.dvrDisplay = 0x41;
  record->dvr.display.title = 1;
  record->dvr.misc.dateFormat = 9;  // no item, but the selection counts
  // All entries get a title but only the first is selected for writing. The block below must still
  // take the titles of all the device's cameras.
  for (int n = 0; n < DVR_CHANNELS; ++n) SetText(record->dvr.channels[n].title, "Camera title " + std::to_string(n + 1));
  record->dvr.channels[0].writeSelection = 0x1;
  // The block follows the device's cameras: 8 of the DVR of type 40, whose
  // ninth channel entry is no camera of it.
  for (auto [type, titles] : {std::pair{31, 4}, {39, 16}, {40, 8}}) {
    SCOPED_TRACE(type);
    const int session = LoginDevice(static_cast<uint16_t>(type), {}, kDeviceAddress, 16);
    // The session holds its block as an untyped pointer, and the cast fits because the DVR types
    // used here carry a title block.
    auto* block = static_cast<DvrTitleBlock*>(Record(session).deviceBlock);
    ASSERT_NE(block, nullptr);
    // Both fields are reset so that the 9 and 1 checked below can come only from this write.
    block->dateFormat = 0;
    block->titleDisplay = 0;
    Accept({kSet + "&DVR.Camera.CH1.Title=Camera%20title%201&DVR.Display.Title=ON"});
    ASSERT_EQ(SetDeviceConfig(session, ONWATCH_WRITE_ALL, record.get()), 1);
    for (int c = 0; c < DVR_TITLE_BLOCK_CAMERAS; ++c) {
      // A title in the block has at most 15 characters. "Camera title 16" is exactly that long, so
      // it must arrive uncut. Entries beyond the device's cameras must be empty.
      const std::string expected = c < titles ? ("Camera title " + std::to_string(c + 1)).substr(0, 15) : "";
      EXPECT_EQ(std::string(block->titles[c]), expected) << c;
    }
    // The number is stored although it has no name and therefore no item in the request.
    EXPECT_EQ(block->dateFormat, 9);
    EXPECT_EQ(block->titleDisplay, 1);
    Logout(static_cast<unsigned char>(session));
  }
}

// Every text of the record at its longest, every byte needing encoding, every
// item selected: the request is three times as long as its texts and is sent
// whole, whatever its length.
TEST_F(WholeConfigTest, EveryItemAtItsLongestIsSentWhole) {
  const int session = LoginDevice(9);
  auto record = Blank();
  // A view of the record as bytes, so that each text can be filled through the offset and size
  // given in the item table.
  auto* bytes = reinterpret_cast<uint8_t*>(record.get());
  // Walking the item table means that a newly added text item is filled here too. The total
  // expected below is a fixed number and has to be raised with it.
  for (const config_items::Section& section : config_items::Sections()) {
    for (const config_items::Item& item : section.items) {
      if (item.kind != config_items::Kind::kText) continue;
      // A section without a selection word is the channel section. Its offsets count from the
      // start of a channel entry, so they are applied once per channel, while the other offsets
      // count from the start of the record.
      for (int n = 0; n < (section.word ? 1 : DVR_CHANNELS); ++n) {
        const size_t base = section.word ? 0 : offsetof(DvrConfigAllRecord, dvr.channels) + n * sizeof(DvrChannelConfig);
        // The last byte is left at the zero of the blank record, which keeps each text terminated
        // at its greatest length. Numeric fields stay 0, so the DDNS service is not chosen and no
        // registration adds a second request.
        std::memset(bytes + base + item.field.offset, 0xFF, item.field.size - 1);
      }
    }
  }
  // Sets bits that stand for no item as well. Channels and timer lines are not covered by these
  // words and are selected separately below.
  std::memset(&record->writeSelection, 0xFF, sizeof record->writeSelection);
  for (DvrChannelConfig& channel : record->dvr.channels) channel.writeSelection = 0x7;
  record->dvr.recordTimerLineSelection = record->dvr.motionTimerLineSelection = 0x7F;

  std::string sent;
  // The URL is not known in advance, so the engine is told to answer any request. This first call
  // serves only to capture what is sent, and its result is not looked at.
  engine.SetUnknownUrlResult(1);
  engine.ClearCalls();
  SetDeviceConfig(session, ONWATCH_WRITE_ALL, record.get());
  ASSERT_EQ(engine.RequestedUrls().size(), 1u);
  sent = engine.RequestedUrls()[0];
  // 1 general, 6 notification, 7 network, 7 DNS, 6 mail, 5 FTP, 2 UPnP, 11
  // video, 10 DVR system, 16 x 3 channel, 11 recording, 2 + 7 + 7 timer, 8
  // alarm, 7 display, 10 camera image, 11 camera system, 3 tracking, 4 daylight.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '&'), 173);
  EXPECT_GT(sent.size(), 10240u);
  std::string longest;
  for (int i = 0; i < 31; ++i) longest += "%FF";
  // The last item of the request, with all 31 characters of its text, so nothing was cut off at
  // the end.
  EXPECT_TRUE(sent.ends_with("&Misc.DaylightSaving.DaylightEnd=" + longest));
  std::string receivers;
  for (int i = 0; i < 1023; ++i) receivers += "%FF";
  // The "&" after the 1023 encoded bytes shows that the text is complete and that the next item
  // follows it directly.
  EXPECT_NE(sent.find("&Network.SMTP.Receivers=" + receivers + "&"), std::string::npos);

  // The device accepts it.
  engine.SetAnswer(sent, Accepted({}));
  // The record has not changed, so the same URL is built again and meets the answer just set for
  // it.
  EXPECT_EQ(SetDeviceConfig(session, ONWATCH_WRITE_ALL, record.get()), 1);
}

TEST_F(WholeConfigTest, BadRecordsSendNothing) {
  LiveSetDdnsServer("http://ddns.example/");
  const int session = LoginDevice(9);
  auto record = Blank();
  // A blank record selects no section and is refused. A selected section with an empty word is
  // different: it sends the bare write.
  EXPECT_TRUE(RefusesUnsent(session, ONWATCH_WRITE_ALL, record.get()));  // nothing selected

  // An unterminated text in a selected item, also after other items.
  record->writeSelection.sections = 0x1 | 0x20;
  record->writeSelection.general = 0x1;
  // 0x8 is the FTP server text. The general title comes before it in the request, so the refusal
  // shows that texts are checked before anything is sent.
  record->writeSelection.ftp = 0x8;
  std::memset(record->network.ftpServer, 'f', sizeof record->network.ftpServer);
  EXPECT_TRUE(RefusesUnsent(session, ONWATCH_WRITE_ALL, record.get()));
  // Unselected, it is not read.
  record->writeSelection.ftp = 0x4;
  // 0x4 is the FTP port. The server text is still unterminated, but the write succeeds because no
  // selected item reads it.
  EXPECT_TRUE(Writes(session, ONWATCH_WRITE_ALL, record.get(), {kSet + "&General.DeviceTitle=&Network.FTP.Port=0"}));
  // A channel title.
  record = Blank();
  record->writeSelection.sections = 0x100;
  // The last entry, which counts because type 9 has 16 channels.
  record->dvr.channels[15].writeSelection = 0x1;
  std::memset(record->dvr.channels[15].title, 't', sizeof record->dvr.channels[15].title);
  EXPECT_TRUE(RefusesUnsent(session, ONWATCH_WRITE_ALL, record.get()));
  // A text the DDNS registration reads: not even the registration is sent.
  record = Blank();
  record->writeSelection.sections = 0x8;
  // Only the password item is selected, and its text is valid. The cookie is no item of the device
  // but goes into the registration URL, so it is checked too. Unlike a registration that fails,
  // which lets the other items through, a malformed text refuses the whole write.
  record->writeSelection.dns = 0x10;
  record->network.dnsName = 3;
  std::memset(record->network.ddnsAuthCookie, 'c', sizeof record->network.ddnsAuthCookie);
  EXPECT_TRUE(RefusesUnsent(session, ONWATCH_WRITE_ALL, record.get()));
}

}  // namespace
}  // namespace onwatch::testing
