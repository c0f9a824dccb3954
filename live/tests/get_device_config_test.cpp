// GetDeviceConfig: each query code's request (URL, credentials, session),
// against recorded answers, with the exact bytes of the record it fills.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "dvr/platform.h"
#include "live/tests/support/live_fixture.h"

namespace onwatch::testing {
namespace {

using namespace std::string_literals;
// Must match the address that SetUp logs in. The fake engine answers by URL, so each prepared
// answer also checks the request: a query that builds any other URL gets the unknown-URL result,
// and its return value fails the test.
const std::string kBase = "http://10.80.0.1:80/cgi-bin/";

// Every test starts with one device of type 2 logged in as session 1, which is why the queries
// below pass 1 as their first argument.
class GetDeviceConfigTest : public LiveLibraryTest {
 protected:
  void SetUp() override {
    LiveLibraryTest::SetUp();
    // LoginDevice returns the session number. A fatal failure here keeps gtest from running the
    // test body, so no query runs against a session that does not exist.
    ASSERT_EQ(LoginDevice("10.80.0.1", 2), 1);
    // Drops whatever the login itself requested, so that the counts of RequestedUrls and the last
    // call looked up below concern the queries alone.
    engine.ClearCalls();
  }
  template <typename Record>
  static bool SameBytes(const Record& a, const Record& b) {
    // Compares whole objects, including the unused tail of each text field and every member a test
    // does not name. A stray byte written anywhere in the record therefore fails, as does a member
    // that should have stayed zero.
    return std::memcmp(&a, &b, sizeof a) == 0;
  }
  // Clears the whole field before copying, because SameBytes also looks at the bytes behind the
  // terminator. Copying at most size - 1 characters keeps the last byte zero, so an overlong text
  // is cut but still terminated.
  static void Text(char* field, size_t size, const char* text) {
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
  }
};

// Takes the size at the place of use, where the field is still an array; inside Text it is only a
// pointer. The macro must therefore be given a real array member, never a char pointer.
#define SET_TEXT(field, text) Text(field, sizeof(field), text)

TEST_F(GetDeviceConfigTest, ConfigurationCategoriesFillTheirRecords) {
  engine.SetAnswer(kBase + "user/Config.cgi?action=get&category=General.*",
                   Accepted({"General.TurboStep=3", "General.Language=English", "General.Maxlog=200",
                             "General.DefaultLanguage=German", "General.DeviceTitle=Lobby"}));
  DvrGeneralConfig general{}, expected{};
  expected.turboStep = 3;
  SET_TEXT(expected.language, "English");
  expected.maxLog = 200;
  SET_TEXT(expected.defaultLanguage, "German");
  SET_TEXT(expected.deviceTitle, "Lobby");
  // Any byte that the call neither clears nor sets stays 0xEE and breaks the comparison with the
  // zero-based expected record.
  std::memset(&general, 0xEE, sizeof general);  // cleared first
  ASSERT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_GENERAL, nullptr, &general), 1);
  EXPECT_TRUE(SameBytes(general, expected));
  // back() is the latest CGI request, the one made by the query just above. It must carry the user
  // and password of the login joined by a colon, and the session number.
  auto call = engine.CallsOf(EngineCall::kCgiRequest).back();
  EXPECT_EQ(call.credentials, "admin:secret");
  EXPECT_EQ(call.session, 1);

  engine.SetAnswer(kBase + "user/Config.cgi?action=get&category=Notification.*",
                   Accepted({"Notification.Trigger.Alarm=enable", "Notification.Trigger.Motion=disable",
                             "Notification.Trigger.Duration=12", "Notification.Method=EMAIL",
                             "Notification.MediaType=H264", "Notification.RecordTime=30"}));
  DvrNotificationConfig notification{};
  ASSERT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_NOTIFICATION, nullptr, &notification), 1);
  // Positional, in the order of the answer's lines: enable gives 1, disable 0, the duration stays
  // 12, EMAIL gives 1, H264 gives 2 and the record time stays 30.
  DvrNotificationConfig n{1, 0, 12, 1, 2, 30};
  EXPECT_TRUE(SameBytes(notification, n));

  // The last line contains two keys, Mpeg4.MaxBitrate= and Video.Number=. The key that comes first
  // in the table wins, wherever it stands in the line, so number goes from 1 to 9 and the bit rate
  // stays zero.
  engine.SetAnswer(kBase + "user/Config.cgi?action=get&category=Video.*",
                   Accepted({"Video.Number=1", "Video.I0.Brightness=50", "Video.I0.Contrast=40", "Video.I0.Hue=30",
                             "Video.I0.Saturation=20", "Video.I0.Framerate=25", "Video.I0.AdslSpeed=64",
                             "Video.I0.StreamFormat=MJPG", "Video.I0.System=PAL", "Video.I0.Jpeg.Resolution=VGA",
                             "Video.I0.Mpeg4.Resolution=QVGA", "Video.I0.H264.Resolution=4CIF",
                             "Video.I0.Jpeg.Quality=HIGH", "Video.I0.Mpeg4.Quality=BASIC",
                             "Video.I0.H264.Quality=BEST", "Video.I0.Mpeg4.MaxBitrate=Video.Number=9"}));
  DvrVideoConfig video{}, v{};
  v.number = 9;  // the last line holds Video.Number=, which comes first in the table
  v.brightness = 50;
  v.contrast = 40;
  v.hue = 30;
  v.saturation = 20;
  // One Framerate line fills both members; leaving either out of the expected record would break
  // the byte comparison.
  v.framerate = v.framerateToWrite = 25;
  v.adslSpeed = 64;
  v.streamFormat = 1;
  v.system = 1;
  // Words become codes: VGA gives 1, QVGA 0 and 4CIF 3, while for quality HIGH gives 1, BASIC 3
  // and BEST 0. Only the code member of each field is set here, so whatever else the field holds
  // has to stay zero.
  v.jpegResolution.code = 1;
  v.mpeg4Resolution.code = 0;
  v.h264Resolution.code = 3;
  v.jpegQuality.code = 1;
  v.mpeg4Quality.code = 3;
  v.h264Quality.code = 0;
  ASSERT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_VIDEO, nullptr, &video), 1);
  EXPECT_TRUE(SameBytes(video, v));

  engine.SetAnswer(kBase + "user/Config.cgi?action=get&category=Network.SNTP.*",
                   Accepted({"Network.SNTP.GMT=1", "Network.SNTP.GMTOffset=-300", "Network.SNTP.Method=MANUAL",
                             "Network.SNTP.ServerName=time.example"}));
  // The offset is signed and kept as sent, -300, and MANUAL gives 1.
  DvrSntpConfig sntp{}, s{1, -300, 1, {}};
  SET_TEXT(s.serverName, "time.example");
  ASSERT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_SNTP, nullptr, &sntp), 1);
  EXPECT_TRUE(SameBytes(sntp, s));
}

TEST_F(GetDeviceConfigTest, NetworkRecord) {
  const std::vector<std::string> lines = {
      "Network.BootProto=DHCP", "Network.IPAddress=10.80.0.1", "Network.DefaultRouter=10.80.0.254",
      "Network.SubnetMask=255.255.255.0", "Network.DNSServer1=10.0.0.53", "Network.DNSServer2=10.0.1.53",
      "Network.WebPort=8080", "Network.PPPOE.Username=pu", "Network.PPPOE.Password=pp",
      "Network.DNSUpdate.Enabled=YES", "Network.DNSUpdate.Username=du", "Network.DNSUpdate.DefaultUsername=dd",
      "Network.DNSUpdate.Password=dp", "Network.DNSUpdate.Domain=cam.example", "Network.DNSUpdate.DNSName=ORVANE",
      "Network.SMTP.Sender=cam@example", "Network.SMTP.MailServer=mail.example", "Network.SMTP.Receivers=a@b;c@d",
      "Network.SMTP.Authentication.Enabled=yes", "Network.SMTP.Authentication.Username=su",
      "Network.SMTP.Authentication.Password=sp", "Network.FTP.Username=fu", "Network.FTP.Password=fp",
      "Network.FTP.Port=21", "Network.FTP.Server=ftp.example", "Network.FTP.Directory=/up",
      "Network.SNTP.GMTOffset=60", "Network.eth0.MACAddress=00:11:22:33:44:55", "Network.UPNP.Enabled=NO",
      "Network.UPNP.FriendlyName=Lobby cam", "Network.Filter.ErrorCount=5", "Network.Filter.ErrorLocktime=300",
      "Network.Filter.ICMP8=ENABLE", "Network.Filter.Enabled=YES", "Network.Filter.Input.Policy=DENY",
      "Network.Filter.Input.Rules=allow 10.0.0.0/8"};
  // Both codes read the same lines into the same record type and must give identical bytes; only
  // the request differs, the static one adding protocol=static before the category.
  for (int code : {ONWATCH_QUERY_NETWORK, ONWATCH_QUERY_STATIC_NETWORK}) {
    engine.SetAnswer(kBase + (code == ONWATCH_QUERY_NETWORK
                                  ? "user/Config.cgi?action=get&category=Network.*"
                                  : "user/Config.cgi?action=get&protocol=static&category=Network.*"),
                     Accepted(lines));
    DvrNetworkConfig network{}, e{};
    e.bootProto = 2;
    SET_TEXT(e.ipAddress, "10.80.0.1");
    SET_TEXT(e.defaultRouter, "10.80.0.254");
    SET_TEXT(e.subnetMask, "255.255.255.0");
    SET_TEXT(e.dnsServer1, "10.0.0.53");
    SET_TEXT(e.dnsServer2, "10.0.1.53");
    e.webPort = 8080;
    SET_TEXT(e.pppoeUsername, "pu");
    SET_TEXT(e.pppoePassword, "pp");
    e.dnsUpdateEnabled = 1;
    SET_TEXT(e.dnsUpdateUsername, "du");
    SET_TEXT(e.dnsUpdateDefaultUsername, "dd");
    SET_TEXT(e.dnsUpdatePassword, "dp");
    SET_TEXT(e.dnsUpdatePasswordToWrite, "dp");  // stored at both positions
    SET_TEXT(e.dnsUpdateDomain, "cam.example");
    // Unlike the texts around it, DNSName is stored as a number: ORVANE gives 3.
    e.dnsName = 3;
    SET_TEXT(e.smtpSender, "cam@example");
    SET_TEXT(e.smtpMailServer, "mail.example");
    SET_TEXT(e.smtpReceivers, "a@b;c@d");
    // The answer spells this one "yes" in lower case, while DNSUpdate.Enabled above is "YES"; both
    // must give 1.
    e.smtpAuthEnabled = 1;
    SET_TEXT(e.smtpAuthUsername, "su");
    SET_TEXT(e.smtpAuthPassword, "sp");
    SET_TEXT(e.ftpUsername, "fu");
    SET_TEXT(e.ftpPassword, "fp");
    e.ftpPort = 21;
    SET_TEXT(e.ftpServer, "ftp.example");
    SET_TEXT(e.ftpDirectory, "/up");
    // The Network answer carries a single SNTP line, which lands in the nested record. The other
    // SNTP members stay zero.
    e.sntp.gmtOffset = 60;
    SET_TEXT(e.macAddress, "00:11:22:33:44:55");
    e.upnpEnabled = 0;
    SET_TEXT(e.upnpFriendlyName, "Lobby cam");
    e.filter.errorCount = 5;
    e.filter.errorLocktime = 5;  // 300 s in minutes
    e.filter.icmp8 = 1;
    e.filter.enabled = 1;
    e.filter.inputPolicy = 0;
    SET_TEXT(e.filter.inputRules, "allow 10.0.0.0/8");
    ASSERT_EQ(GetDeviceConfig(1, static_cast<unsigned>(code), nullptr, &network), 1);
    EXPECT_TRUE(SameBytes(network, e)) << "code " << code;
  }
}

// The query makes two requests, first for the maximum and then for the list, and fills one record
// from both answers.
TEST_F(GetDeviceConfigTest, UsersAreReadInTwoSteps) {
  engine.SetAnswer(kBase + "supervisor/PwdGrp.cgi?action=get&param=max_user", Accepted({"max_user=8"}));
  engine.SetAnswer(kBase + "supervisor/PwdGrp.cgi?action=list",
                   Accepted({"admin.Level=SUPERVISOR", "admin.Lifetime=INFINITE", "op.Level=POWER USER",
                             "op.Lifetime=1 HOUR", "viewer.Level=USER"}));
  DvrAccountConfig account{};
  // This leftover 9 has to disappear: the expected record leaves userCount at zero, so the
  // comparison also proves that the record is cleared before it is filled.
  account.userCount = 9;
  ASSERT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_USERS, nullptr, &account), 1);
  DvrAccountConfig e{};
  e.maxUsers = 8;
  // Lines are grouped by the name before the dot, and each new name takes the next entry.
  // SUPERVISOR, POWER USER and USER give levels 0, 1 and 2; INFINITE gives lifetime 5 and "1 HOUR"
  // gives 3. The viewer has no Lifetime line, so that member stays 0.
  SET_TEXT(e.users[0].userName, "admin");
  e.users[0].level = 0;
  e.users[0].lifetime = 5;
  SET_TEXT(e.users[1].userName, "op");
  e.users[1].level = 1;
  e.users[1].lifetime = 3;
  SET_TEXT(e.users[2].userName, "viewer");
  e.users[2].level = 2;
  EXPECT_TRUE(SameBytes(account, e));  // the user count is not set by these answers
  EXPECT_EQ(engine.RequestedUrls().size(), 2u);

  // The second step failing fails the call, though the maximum was read.
  engine.SetAnswer(kBase + "supervisor/PwdGrp.cgi?action=list", "-1\n");
  EXPECT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_USERS, nullptr, &account), 0);
  // A failed call does not roll the record back: the 8 from the first step is in it. Only the
  // return value tells the host whether the record is complete.
  EXPECT_EQ(account.maxUsers, 8);
}

TEST_F(GetDeviceConfigTest, StateAnswersByCode) {
  // The version is sent twice and the first line wins, so "other" must not replace 2.4.1. This
  // differs from the Video category above, where a later Video.Number= overwrites the earlier one.
  engine.SetAnswer(kBase + "supervisor/Firmware.cgi?action=get&information=version",
                   Accepted({"Firmware-Version=2.4.1", "Firmware-Version=other"}));
  DvrPropertiesConfig properties{};
  ASSERT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_FIRMWARE, nullptr, &properties), 1);
  EXPECT_STREQ(properties.firmwareVersion, "2.4.1");

  // Month and hour come without a leading zero and a weekday stands between date and time; the
  // reader has to step over it. Members not set in t must stay zero.
  engine.SetAnswer(kBase + "supervisor/Time.cgi?action=get", Accepted({"2011/4/17 Sun 9:05:30"}));
  DvrDeviceTimeRecord time{}, t{};
  t.time.wYear = 2011;
  t.time.wMonth = 4;
  t.time.wDay = 17;
  t.time.wHour = 9;
  t.time.wMinute = 5;
  t.time.wSecond = 30;
  ASSERT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_TIME, nullptr, &time), 1);
  EXPECT_TRUE(SameBytes(time, t));

  // The explicit std::pair in the first element fixes the type of the list, which lets the other
  // two be plain braces. The three codes differ only in the command word of their request.
  for (auto [code, command] : {std::pair{ONWATCH_QUERY_LOG_LATEST, "latest"}, {ONWATCH_QUERY_LOG_BACKWARD, "backward"},
                               {ONWATCH_QUERY_LOG_FORWARD, "forward"}}) {
    engine.SetAnswer(kBase + "supervisor/Log.cgi?action=query&type=event_log&command=" + command +
                         "&log_num=18&log_type=ALL",
                     Accepted({"1 2 2011/4/17 9:5:30 3 Motion on CH1"}));
    DvrEventLogRecord log{};
    ASSERT_EQ(GetDeviceConfig(1, static_cast<unsigned>(code), nullptr, &log), 1) << command;
    EXPECT_EQ(log.entryCount, 1);
    // The text is everything after the fifth blank-separated field, with its own blanks kept: "1",
    // "2", the date, the time and "3" come off first, leaving "Motion on CH1".
    EXPECT_STREQ(log.entries[0].text, "Motion on CH1");
  }

  engine.SetAnswer(kBase + "user/PTZ.cgi?action=query&info=ptz_limit",
                   Accepted({"PanLLimit=-170", "PanRLimit=170", "TiltULimit=90", "TiltDLimit=-10", "ZoomWLimit=1",
                             "ZoomTLimit=18"}));
  DvrPtzLimitsRecord limits{};
  ASSERT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_PTZ_LIMITS, nullptr, &limits), 1);
  DvrPtzLimitsRecord l{-170, 170, 90, -10, 1, 18};
  EXPECT_TRUE(SameBytes(limits, l));

  engine.SetAnswer(kBase + "user/PTZ.cgi?action=query&info=location", Accepted({"Location-Pan=12", "Location-Focus=7"}));
  // Starts with values in all four members. Only pan and focus are answered, so 2 and 3 must turn
  // into zeros rather than survive from the host's record.
  DvrPtzLocationRecord location{1, 2, 3, 4};
  ASSERT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_PTZ_LOCATION, nullptr, &location), 1);
  DvrPtzLocationRecord loc{12, 0, 0, 7};
  EXPECT_TRUE(SameBytes(location, loc));

  engine.SetAnswer(kBase + "user/PTZ.cgi?action=query&info=preset_list",
                   Accepted({"Preset.3.Name=Door", "Preset.7.Name=Gate"}));
  DvrPtzPresetListRecord presets{};
  ASSERT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_PTZ_PRESETS, nullptr, &presets), 1);
  // The preset's number comes from its key, and entries are packed in the order of the answer:
  // preset 3 goes to entry 0 and preset 7 to entry 1, not to the index of their number.
  EXPECT_EQ(presets.entries[0].number, 3);
  EXPECT_STREQ(presets.entries[1].name, "Gate");

  engine.SetAnswer(kBase + "guest/UserInfo.cgi?action=get",
                   Accepted({"Online-Number=1", "Username=admin", "IPAddress=10.0.0.2", "Level=SUPERVISOR",
                             "Media=MPEG4 AUDIO"}));
  DvrOnlineUsersRecord online{};
  ASSERT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_ONLINE_USERS, nullptr, &online), 1);
  DvrOnlineUsersRecord o{};
  o.onlineNumber = 1;
  SET_TEXT(o.users[0].userName, "admin");
  SET_TEXT(o.users[0].address, "10.0.0.2");
  // "MPEG4 AUDIO" is one value with a blank in it and gives 3. Level=SUPERVISOR needs no line
  // here, since SUPERVISOR is 0, as in the user list.
  o.users[0].media = 3;
  EXPECT_TRUE(SameBytes(online, o));
}

// For these codes address, port and credentials come from the parameter block, so the session
// argument may name no session at all: 9 and 0 are used here, and neither is logged in.
TEST_F(GetDeviceConfigTest, QueriesWithoutASessionUseTheConnectionParameters) {
  DvrConnectionParams params{};
  SET_TEXT(params.userName, "guest");
  SET_TEXT(params.password, "pw");
  SET_TEXT(params.address, "10.90.0.1");
  SET_TEXT(params.port, "8000");
  // The blank is deliberate: it has to reach the URL as %20, as in the search_list address below.
  SET_TEXT(params.command, "next page");
  params.diskNumber = 2;
  params.listNumber = 5;
  const std::string base = "http://10.90.0.1:8000/cgi-bin/";
  engine.SetAnswer(base + "supervisor/NetworkBk.cgi?action=query&type=hdd", Accepted({"ACTIVE=1", "HDD=0", "HDD=1"}));
  engine.SetAnswer(base + "supervisor/NetworkBk.cgi?action=query&type=search_list&command=next%20page&hdd_num=2"
                          "&list_num=5&list_type=ALL",
                   Accepted({"CH01 1 2011/4/17 9:05:30", "CH02 2 2011/4/17 10:00:00"}));
  engine.SetAnswer(base + "guest/Login.cgi?", Accepted({"Firmware-Version=1.0", "Product-ID-Minor=dvr16-t3",
                                                         "Stream-Format=MJPEG"}));
  engine.SetAnswer(base + "nobody/Machine.cgi?action=get_capability", "-1\n");

  DvrDiskListRecord disks{};
  ASSERT_EQ(GetDeviceConfig(9, ONWATCH_QUERY_DISKS, &params, &disks), 1);  // no session needed
  EXPECT_EQ(disks.active, 1);
  // Each HDD= line adds one disk, so HDD=0 and HDD=1 give a count of 2, with the value 1 at index
  // 1.
  EXPECT_EQ(disks.diskCount, 2);
  EXPECT_EQ(disks.disks[1], 1);
  EXPECT_EQ(engine.CallsOf(EngineCall::kCgiRequest).back().credentials, "guest:pw");
  ASSERT_EQ(GetDeviceConfig(9, ONWATCH_QUERY_SEARCH_LIST, &params, &disks), 1);
  ASSERT_EQ(disks.searchCount, 2);
  EXPECT_STREQ(disks.firstNode->name, "CH01");
  EXPECT_EQ(disks.lastNode->time.wHour, 10);
  // The nodes of the result belong to the host, which frees each one on the process heap. next has
  // to be read before the node is freed.
  for (DvrSearchNode* node = disks.firstNode; node != nullptr;) {
    DvrSearchNode* next = node->next;
    EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, node));
    node = next;
  }
  DvrLoginInfoRecord info{};
  ASSERT_EQ(GetDeviceConfig(0, ONWATCH_QUERY_LOGIN_INFO, &params, &info), 1);
  // The answer holds no numeric type; 39 is derived from its text lines.
  EXPECT_EQ(info.deviceType, 39);
  DvrCapabilityRecord capability{};
  EXPECT_EQ(GetDeviceConfig(0, ONWATCH_QUERY_CAPABILITY, &params, &capability), 1);  // answered, though refused
  // With the address changed, no prepared answer matches any more. This query hands the engine's
  // -7 through unchanged, so the host can tell a failed request from a refusal, which gave 1
  // above.
  engine.SetUnknownUrlResult(-7);
  SET_TEXT(params.address, "10.90.0.2");
  EXPECT_EQ(GetDeviceConfig(0, ONWATCH_QUERY_CAPABILITY, &params, &capability), -7);
  EXPECT_EQ(GetDeviceConfig(0, ONWATCH_QUERY_DISKS, nullptr, &disks), 0);
  // Fills the port to its last byte, so reading it as a C string would run past the field. The
  // call must give 0, just as it does for a missing parameter block.
  std::memset(params.port, '9', sizeof params.port);  // not terminated
  EXPECT_EQ(GetDeviceConfig(0, ONWATCH_QUERY_DISKS, &params, &disks), 0);
}

TEST_F(GetDeviceConfigTest, UndefinedCodesMissingSessionsAndFailuresGiveZero) {
  DvrConfigAllRecord all{};
  for (unsigned code : {0u, 9u, 11u, 18u, 31u, 255u}) EXPECT_EQ(GetDeviceConfig(1, code, nullptr, &all), 0) << code;
  EXPECT_EQ(GetDeviceConfig(2, ONWATCH_QUERY_GENERAL, nullptr, &all), 0);
  EXPECT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_GENERAL, nullptr, nullptr), 0);
  EXPECT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_GENERAL, nullptr, &all), 0);  // not answered
  // Unlike the answers that begin with "0" and "OK", this one has another word on its second line,
  // and the call must treat it as a failure.
  engine.SetAnswer(kBase + "user/Config.cgi?action=get&category=General.*", "0\nNOPE\n");
  EXPECT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_GENERAL, nullptr, &all), 0);
  // Only the unanswered and the refused query reached the engine. The undefined codes, the missing
  // session and the null record must be turned down before any request is made.
  EXPECT_TRUE(engine.RequestedUrls().size() == 2u);
  // Only the low bytes of session and code count.
  engine.SetAnswer(kBase + "user/Config.cgi?action=get&category=General.*", Accepted({"General.Maxlog=1"}));
  // 0x101 keeps 0x01, session 1, and 0x302 keeps 0x02, the code whose request is the General
  // category answered above.
  EXPECT_EQ(GetDeviceConfig(0x101, 0x302, nullptr, &all.general), 1);
  // The DDNS image needs the DDNS server setting.
  EXPECT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_DDNS_IMAGE, nullptr, &all), 0);
  LiveSetDdnsServer("http://ddns.example/reg/");
  // The image is binary and holds a line break and a zero byte. The s suffix keeps the text behind
  // that zero, and Image.Length=4, not the line end, decides where the image stops; "tail" lies
  // beyond it and is not part of the image.
  engine.SetAnswer("http://ddns.example/reg/ddns_authenticate_img_final.php?",
                   "0\nOK\nCookie=k\nImage.Length=4\nImage.Buffer=\x01\n\x00\x02tail"s);
  DvrDdnsImageRecord image{};
  EXPECT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_DDNS_IMAGE, nullptr, &image), 1);
  EXPECT_EQ(image.imageLength, 4);
  EXPECT_EQ(std::memcmp(image.image, "\x01\n\x00\x02", 4), 0);
  LiveSetDdnsServer(nullptr);
}

// An answer is read as the answer of the code asked for: the text of a DDNS
// server's base URL may look like any device page.
TEST_F(GetDeviceConfigTest, AnswersAreReadByTheirCodeWhateverTheUrlHolds) {
  // The last base URL even contains Config.cgi and category=Video. If the reader were chosen by
  // searching the URL, the image answer would be taken for video settings and the cookie and
  // length would stay empty.
  for (const std::string server : {"http://ddns.example.net/cgi-bin/", "http://ddns.example.net/PTZ.cgi/",
                                   "http://ddns.example.net/Config.cgi?category=Video/"}) {
    LiveSetDdnsServer(server.c_str());
    engine.SetAnswer(server + "ddns_authenticate_img_final.php?",
                     "0\nOK\nCookie=k7\nImage.Length=3\nImage.Buffer=\x01\x02\x03"s);
    DvrDdnsImageRecord image{};
    EXPECT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_DDNS_IMAGE, nullptr, &image), 1) << server;
    EXPECT_STREQ(image.cookie, "k7") << server;
    EXPECT_EQ(image.imageLength, 3) << server;
  }
  LiveSetDdnsServer(nullptr);
}

TEST_F(GetDeviceConfigTest, PlainCamerasGetOrderedPresetsAndAnchors) {
  // Presets arrive as 5, 1, 3, and the anchor lists name an order other than that of the anchor
  // lines. Both have to be rearranged for a device of type 2.
  const std::vector<std::string> lines = {
      "Camera.Preset.Count=3",       "Camera.Preset.P5.No=5", "Camera.Preset.P1.No=1", "Camera.Preset.P3.No=3",
      "Camera.Cruise.Seq1.Count=3",  "Camera.Cruise.Seq1.AnchorNo=3;1;2",
      "Camera.Cruise.Seq1.Anchor1.PresetNo=11", "Camera.Cruise.Seq1.Anchor2.PresetNo=12",
      "Camera.Cruise.Seq1.Anchor3.PresetNo=13", "Camera.Cruise.Seq2.Count=3", "Camera.Cruise.Seq2.AnchorNo=3;9;1",
      "Camera.Cruise.Seq2.Anchor1.PresetNo=21", "Camera.Cruise.Seq2.Anchor2.PresetNo=22",
      "Camera.Cruise.Seq2.Anchor3.PresetNo=23"};
  engine.SetAnswer(kBase + "user/Config.cgi?action=get&category=Camera.*", Accepted(lines));
  DvrCameraConfig camera{};
  ASSERT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_CAMERA, nullptr, &camera), 1);
  EXPECT_EQ(camera.presets[0].number, 1);
  EXPECT_EQ(camera.presets[1].number, 3);
  EXPECT_EQ(camera.presets[2].number, 5);
  // AnchorNo=3;1;2 puts anchor 3 first, then 1 and 2, so their presets come out as 13, 11, 12.
  EXPECT_EQ(camera.sequences[0].anchors[0].presetNo, 13);
  EXPECT_EQ(camera.sequences[0].anchors[1].presetNo, 11);
  EXPECT_EQ(camera.sequences[0].anchors[2].presetNo, 12);
  // The list 3;9;1 names an anchor 9 that has no line. It is dropped, the count falls from 3 to 2,
  // anchors 3 and 1 move up with presets 23 and 21, and the slot left over is zero.
  EXPECT_EQ(camera.sequences[1].count, 2);
  EXPECT_EQ(camera.sequences[1].anchors[0].presetNo, 23);
  EXPECT_EQ(camera.sequences[1].anchors[1].presetNo, 21);
  EXPECT_EQ(camera.sequences[1].anchors[2].number, 0);

  // The anchor list of one sequence, read into the same record, changes only that sequence's list.
  engine.SetAnswer(kBase + "user/Config.cgi?action=get&category=Camera.Cruise.Seq2.AnchorNo",
                   Accepted({"Camera.Cruise.Seq2.AnchorNo=2;1"}));
  // This query does not clear the record, so everything outside the changed list must equal this
  // copy. The sequence number passed in counts from 1: 2 means sequences[1].
  DvrCameraConfig before = camera;
  int sequence = 2;
  ASSERT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_CRUISE_ANCHORS, &sequence, &camera), 1);
  SET_TEXT(before.sequences[1].anchorNo, "2;1");
  // The new list is shorter than the earlier 3;9;1. The whole order array must be reset before 2
  // and 1 are stored, or a third number could remain.
  std::memset(before.sequences[1].anchorOrder, 0, sizeof before.sequences[1].anchorOrder);
  before.sequences[1].anchorOrder[0] = 2;
  before.sequences[1].anchorOrder[1] = 1;
  EXPECT_TRUE(SameBytes(camera, before));

  // A camera of the extra-option family keeps the device's order.
  ASSERT_EQ(LoginDevice("10.80.0.2", 22), 2);
  engine.SetAnswer("http://10.80.0.2:80/cgi-bin/user/Config.cgi?action=get&category=Camera.*", Accepted(lines));
  ASSERT_EQ(GetDeviceConfig(2, ONWATCH_QUERY_CAMERA, nullptr, &camera), 1);
  // The same lines went to a device of type 22, and preset 5 stays first because it was sent
  // first.
  EXPECT_EQ(camera.presets[0].number, 5);
}

// A record read without clearing keeps the host's reading cursors: a cursor
// moves on only from before the first entry or from inside its table, and
// any value outside it counts as full (no entry is written, no overflow).
TEST_F(GetDeviceConfigTest, ReadingCursorsOfAnUnclearedRecordStayInsideTheirTables) {
  // Besides the requested list, the answer holds one anchor line and one preset line, so a single
  // read moves the cursors of both tables.
  engine.SetAnswer(kBase + "user/Config.cgi?action=get&category=Camera.Cruise.Seq2.AnchorNo",
                   Accepted({"Camera.Cruise.Seq2.AnchorNo=1;2", "Camera.Cruise.Seq2.Anchor2.PresetNo=7",
                             "Camera.Preset.P9.No=9"}));
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    int32_t cursor;  // of both tables before the read
    int32_t after;
    bool writes;  // the new entry lands at `after`
  };
  // Both tables have 16 entries, 0 to 15. From -1 the entry lands at 0 and from 14 at 15; from 15
  // the cursor moves to 16 and nothing is written. At 16 or any other outside value it stays put,
  // since adding one to the largest value would overflow.
  for (const Case c : {Case{-1, 0, true}, Case{14, 15, true}, Case{15, 16, false}, Case{16, 16, false},
                       Case{kMax, kMax, false}, Case{-2, -2, false}, Case{kMin, kMin, false}}) {
    SCOPED_TRACE(c.cursor);
    DvrCameraConfig camera{};
    camera.presetCursor = c.cursor;
    DvrCruiseSequence& sequence = camera.sequences[1];
    sequence.count = 2;
    sequence.anchorCursor = c.cursor;
    DvrCameraConfig expected = camera;
    int number = 2;
    ASSERT_EQ(GetDeviceConfig(1, ONWATCH_QUERY_CRUISE_ANCHORS, &number, &camera), 1);
    SET_TEXT(expected.sequences[1].anchorNo, "1;2");
    expected.sequences[1].anchorOrder[0] = 1;
    expected.sequences[1].anchorOrder[1] = 2;
    // The last number seen is recorded even when the table is full and the entry itself is
    // dropped; the same holds for lastPresetNumber.
    expected.sequences[1].lastAnchorNumber = 2;
    expected.sequences[1].anchorCursor = c.after;
    expected.lastPresetNumber = 9;
    expected.presetCursor = c.after;
    // after is a valid index only for the cases that write. For the others the expected tables
    // stay all zero, so the byte comparison catches an entry that lands anywhere in the record.
    if (c.writes) {
      expected.sequences[1].anchors[c.after].number = 2;
      expected.sequences[1].anchors[c.after].presetNo = 7;
      expected.presets[c.after].number = 9;
    }
    EXPECT_EQ(camera.presetCursor, c.after);
    EXPECT_EQ(camera.sequences[1].anchorCursor, c.after);
    EXPECT_TRUE(SameBytes(camera, expected));
  }
}

}  // namespace
}  // namespace onwatch::testing
