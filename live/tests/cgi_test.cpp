// The device CGI protocol: answer framing, dispatch of an answer by its
// request URL, URL parts, percent-encoding and Base64, and answers of
// arbitrary bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dvr/onwatch.h"
#include "live/src/cgi/answer_framing.h"
#include "live/src/cgi/base64.h"
#include "live/src/cgi/percent_encoding.h"
#include "live/src/cgi/url_parts.h"
#include "live/src/config/cgi_response_parser.h"

namespace onwatch {
namespace {

using namespace std::string_literals;

// An answer succeeds with 1 when its first filled line is 0 and the next is OK in either letter
// case; blank lines and carriage returns do not count. A negative status is returned as it is, and
// the other failures give 0. The two overlong numbers pin the limits: the positive one gives 0,
// the negative one stops at -2147483647.
TEST(AnswerFramingTest, StatusOkAndDataLines) {
  struct Case {
    std::string body;
    int result;
    bool dataLines;
  } cases[] = {
      {"0\nOK\n", 1, false},
      {"\n\n0\n\n\nOK\n\nGeneral.Maxlog=5\n\n", 1, true},
      {"0\r\nok\r\nA=1\r\n", 1, true},
      {"-1\n", -1, false},
      {"-1\nOK\nA=1\n", -1, false},
      {"0\nNOT OK\nA=1\n", 0, false},
      {"0\n", 0, false},
      {"ERROR\nOK\n", 0, false},
      {"401\nOK\nA=1\n", 0, false},  // a refusal never reads as success
      {"1\nOK\nA=1\n", 0, false},
      {"99999999999999999999\n", 0, false},
      {"-99999999999999999999\n", -2147483647, false},
      {"", 0, false},
      {"0\nOK\0A=1\n"s, 1, false},  // a NUL ends the answer: no data line remains
  };
  for (const Case& c : cases) {
    FramedAnswer answer = FrameAnswer(c.body);
    EXPECT_EQ(answer.result, c.result) << c.body;
    // Data lines count only after success: the body "-1, OK, A=1" contains one, yet reports none.
    EXPECT_EQ(answer.HasDataLines(), c.dataLines) << c.body;
  }
}

TEST(AnswerFramingTest, StatusLineHandsTheFirstDataLineOut) {
  char line[8];
  // Filling the buffer with 'x' leaves no NUL in it, so the string comparison below holds only if
  // the parser writes the terminator itself.
  std::memset(line, 'x', sizeof line);
  EXPECT_EQ(ParseStatusLine("0\nOK\n\nFirst line here\nSecond\n", line), 1);
  // Eight bytes hold seven characters and the NUL. The blank line before the text is skipped.
  EXPECT_STREQ(line, "First l");  // cut to the destination
  // Five bytes include the terminator. The text must survive both an accepted answer without data
  // and a refusal, so callers can preset a default.
  std::memcpy(line, "keep", 5);
  EXPECT_EQ(ParseStatusLine("0\nOK\n", line), 1);
  EXPECT_STREQ(line, "keep");
  EXPECT_EQ(ParseStatusLine("-5\n", line), -5);
  EXPECT_STREQ(line, "keep");
}

TEST(AnswerFramingTest, AnAnswerWithoutDataLeavesTheRecordUntouched) {
  DvrGeneralConfig general{};
  // A value the answer does not contain, so any clearing or writing of the record would show.
  general.maxLog = 77;
  CgiResponseParser parser;
  EXPECT_EQ(parser.ParseResponse("http://h:80/cgi-bin/user/Config.cgi?action=get&category=General.*", "0\nOK\n",
                                 &general, true),
            1);
  EXPECT_EQ(general.maxLog, 77);
}

// Which record parser an answer reaches, told by what it fills.
TEST(CgiDispatchTest, EveryCategoryByItsUrl) {
  struct Case {
    std::string category;
    std::string line;
    std::function<int(const DvrConfigAllRecord&)> filled;  // reads the field in a record of that category
  };
  // Each category's answer goes into its own record; they are all read through a
  // whole-configuration record viewed at the right part.
  DvrConfigAllRecord all{};
  // Each call uses a new parser, so no state passes from one category to the next, and puts one
  // data line behind a successful framing. The caller must pass the record type that belongs to
  // the category, since the parser receives only an untyped pointer.
  auto parse = [&](const std::string& category, void* record, const std::string& line) {
    CgiResponseParser parser;
    return parser.ParseResponse("http://h:80/cgi-bin/user/Config.cgi?action=get&category=" + category,
                                "0\nOK\n" + line + "\n", record, true);
  };
  EXPECT_EQ(parse("General.*", &all.general, "General.Maxlog=5"), 1);
  EXPECT_EQ(all.general.maxLog, 5);
  EXPECT_EQ(parse("Network.*", &all.network, "Network.WebPort=81"), 1);
  EXPECT_EQ(all.network.webPort, 81);
  // This category also starts with "Network.", but it fills a record of its own type; being taken
  // for the general network category would write into the wrong layout.
  DvrSntpConfig sntp{};
  EXPECT_EQ(parse("Network.SNTP.*", &sntp, "Network.SNTP.GMTOffset=-300"), 1);  // category 2, not 1
  EXPECT_EQ(sntp.gmtOffset, -300);
  EXPECT_EQ(parse("Notification.*", &all.notification, "Notification.RecordTime=9"), 1);
  EXPECT_EQ(all.notification.recordTime, 9);
  EXPECT_EQ(parse("DVR.Misc.*", &all.dvr.misc, "DVR.Misc.DateFormat=2"), 1);
  EXPECT_EQ(all.dvr.misc.dateFormat, 2);
  EXPECT_EQ(parse("DVR.Display.*", &all.dvr.display, "DVR.Display.Title=ON"), 1);
  EXPECT_EQ(all.dvr.display.title, 1);
  // The same line is parsed twice. With a channel in the category the record is a single channel;
  // without one it is the whole DVR record, where CH5 lands at index 4.
  DvrChannelConfig channel{};
  EXPECT_EQ(parse("DVR.Camera.CH5.*", &channel, "DVR.Camera.CH5.Title=Five"), 1);  // category 6
  EXPECT_STREQ(channel.title, "Five");
  EXPECT_EQ(parse("DVR.Camera.*", &all.dvr, "DVR.Camera.CH5.Title=Five"), 1);  // category 7
  EXPECT_STREQ(all.dvr.channels[4].title, "Five");
  EXPECT_EQ(parse("DVR.*", &all.dvr, "DVR.Search.MaxList=4"), 1);
  EXPECT_EQ(all.dvr.searchMaxList, 4);
  EXPECT_EQ(parse("Video.*", &all.video, "Video.Number=3"), 1);
  EXPECT_EQ(all.video.number, 3);
  EXPECT_EQ(parse("Audio.*", &all.audio, "Audio.ActiveChannel=2"), 1);
  EXPECT_EQ(all.audio.activeChannel, 2);
  EXPECT_EQ(parse("Properties.*", &all.properties, "Properties.Firmware.Version.MCU=1.2"), 1);
  EXPECT_STREQ(all.properties.mcuVersion, "1.2");
  EXPECT_EQ(parse("Camera.System.*", &all.camera.system, "Camera.System.ID=6"), 1);
  EXPECT_EQ(all.camera.system.id, 6);
  // The category names a cruise sequence while the line sets a tracking value: the category
  // selects the camera parser, and the line's own key selects the field.
  EXPECT_EQ(parse("Camera.Cruise.Seq2.AnchorNo", &all.camera, "Camera.Tracking.Time=8"), 1);  // category 12
  EXPECT_EQ(all.camera.trackingTime, 8);
  EXPECT_EQ(parse("Misc.DaylightSaving.*", &all.daylight, "Misc.DaylightSaving.Enable=ON"), 1);
  EXPECT_EQ(all.daylight.enable, 1);
  // A marker in the part of the record that belongs to the caller, to be checked after the
  // whole-configuration answer.
  all.writeSelection.sections = 0x55;
  EXPECT_EQ(parse("*", &all, "Audio.ActiveChannel=4"), 1);
  EXPECT_EQ(all.audio.activeChannel, 4);
  // This field was set to 5 by the first answer above, so 0 shows that a whole-configuration
  // answer clears old values before it fills in new ones.
  EXPECT_EQ(all.general.maxLog, 0);                 // cleared
  EXPECT_EQ(all.writeSelection.sections, 0x55u);    // the header stays
  // An unknown category fails although the framing is good.
  EXPECT_EQ(parse("Nothing.*", &all, "Audio.ActiveChannel=4"), 0);
}

TEST(CgiDispatchTest, WritesAndCommandsCountOnlyTheFraming) {
  CgiResponseParser parser;
  DvrGeneralConfig general{};
  general.maxLog = 3;
  // A write path without a category parameter is category 0.
  EXPECT_EQ(parser.ParseResponse("http://h:80/cgi-bin/user/Config.cgi?action=set&General.Maxlog=9",
                                 "0\nOK\nGeneral.Maxlog=9\n", &general, true),
            1);
  // The 3 set before became 9: a path without a category still has its data lines parsed into the
  // record.
  EXPECT_EQ(general.maxLog, 9);
  // A null record is accepted here, and the result comes from the framing although the answer has
  // a data line.
  EXPECT_EQ(parser.ParseResponse("http://h:80/cgi-bin/user/PTZ.cgi?action=set&Mode=4&info=location&LocationP=3",
                                 "0\nOK\nLocation-Pan=5\n", nullptr, true),
            1);
  // The device's negative status is handed through, while an unknown CGI name or a URL without one
  // gives 0 even with good framing.
  EXPECT_EQ(parser.ParseResponse("http://h:80/cgi-bin/user/Serial.cgi?action=write", "-1\n", nullptr, true), -1);
  EXPECT_EQ(parser.ParseResponse("http://h:80/cgi-bin/user/Unknown.cgi?x=1", "0\nOK\n", nullptr, true), 0);
  EXPECT_EQ(parser.ParseResponse("http://h:80/index.html", "0\nOK\n", nullptr, true), 0);
}

TEST(CgiDispatchTest, CgiKindsActionsAndPtzQueries) {
  struct Case {
    std::string path;
    int ptzKind;
  } ptz[] = {{"user/PTZ.cgi?action=query&info=ptz_limit", kPtzLimits},
             {"user/PTZ.cgi?action=query&info=location", kPtzLocation},
             {"user/PTZ.cgi?action=query&info=preset_list", kPtzPresetList},
             {"user/PTZ.cgi?action=set&move=up", kPtzNone}};
  // The kind is derived from the request URL, as all four answers are the same. The last path has
  // no info parameter and must give kPtzNone.
  for (const Case& c : ptz) {
    CgiResponseParser parser;
    parser.ParseResponse("http://h:80/cgi-bin/" + c.path, "0\nOK\n", nullptr, true);
    EXPECT_EQ(parser.ptzQueryKind(), c.ptzKind) << c.path;
  }
  // One parser serves the next three requests, so each must be dispatched by its own URL and not
  // by what the previous one left behind.
  CgiResponseParser parser;
  DvrClientAddressRecord client{};
  // The data line has no key; it is split at the colon into address and port.
  EXPECT_EQ(parser.ParseResponse("http://h:80/cgi-bin/guest/UserInfo.cgi?action=checkip", "0\nOK\n10.0.0.9:8080\n",
                                 &client, true),
            1);
  EXPECT_STREQ(client.address, "10.0.0.9");
  EXPECT_EQ(client.port, 8080);
  DvrOnlineUsersRecord users{};
  EXPECT_EQ(parser.ParseResponse("http://h:80/cgi-bin/guest/UserInfo.cgi?action=get", "0\nOK\nOnline-Number=2\n",
                                 &users, true),
            1);
  EXPECT_EQ(users.onlineNumber, 2);
  DvrDdnsImageRecord image{};
  // This request is recognised by its PHP script name, without cgi-bin/ in the path.
  EXPECT_EQ(parser.ParseResponse("https://ddns.example/ddns_authenticate_img_final.php?", "0\nOK\nCookie=c1\n",
                                 &image, true),
            1);
  EXPECT_STREQ(image.cookie, "c1");
  // Names as the tables hold them.
  EXPECT_EQ(CgiResponseParser::CgiNames().size(), 19u);
  // Fixed table sizes: adding or removing a name has to be matched here.
  EXPECT_EQ(CgiResponseParser::ActionNames().size(), 10u);
  EXPECT_EQ(CgiResponseParser::CategoryNames().size(), 15u);
}

// For a parameter, the position is the index just past its value: "get" ends at 26 and "Network.*"
// at 45. The last case shows that the position counts the full value, 2 + 200 = 202, although the
// returned part is cut to 127 characters.
TEST(UrlPartTest, CgiNamesParametersAndLimits) {
  struct Case {
    std::string path;
    std::string key;
    int found;
    std::string part;
    size_t position;
  } cases[] = {
      {"user/Config.cgi?action=get&category=Network.*", "cgi", 1, "user/Config.cgi", 15},
      {"user/Config.cgi?action=get&category=Network.*", "category", 1, "Network.*", 45},
      {"user/Config.cgi?action=get&category=Network.*", "action", 1, "get", 26},
      {"guest/Login.cgi?", "cgi", 1, "guest/Login.cgi?", 12},
      {"x/ddns_authenticate_img_final.php?", "php", 1, "x/ddns_authenticate_img_final.php?", 1},
      {"user/Config.cgi", "cgi", 0, "", 0},  // no "?"
      {"user/Config.cgi?action", "action", 0, "", 0},  // no "="
      {"a=b", "zzz", 0, "", 0},
      {std::string(1030, 'a') + "cgi?x", "cgi", 0, "", 0},  // found 1024 or more in
      {"p.cgi?" + std::string(200, 'v'), "cgi", 1, "p.cgi", 5},
      {"k=" + std::string(200, 'v'), "k", 1, std::string(127, 'v'), 202},
  };
  for (const Case& c : cases) {
    // Both outputs start empty for each case, so a part that is not found must leave them at ""
    // and 0.
    std::string part;
    size_t position = 0;
    EXPECT_EQ(GetUrlPart(c.path, c.key, part, position), c.found) << c.path.substr(0, 40);
    EXPECT_EQ(part, c.part) << c.path.substr(0, 40);
    EXPECT_EQ(position, c.position) << c.path.substr(0, 40);
  }
  // Scheme, host, port and the trailing line break are removed; a URL without a path gives an
  // empty text.
  EXPECT_EQ(UrlPath("http://10.0.0.1:80/cgi-bin/user/Config.cgi?a=1\r\n"), "cgi-bin/user/Config.cgi?a=1");
  EXPECT_EQ(UrlPath("http://host-without-path"), "");
}

TEST(TextEncodingTest, PercentEncodingAndBase64) {
  // A space becomes %20 rather than '+', while the characters ~ _ . and - stay as they are. Text
  // outside ASCII is encoded byte by byte, in upper-case hexadecimal.
  EXPECT_EQ(PercentEncode("a b&c=d/e~f_g.h-i%"), "a%20b%26c%3Dd%2Fe~f_g.h-i%25");
  EXPECT_EQ(PercentEncode("\xC3\xA9"), "%C3%A9");
  // One, two and three input bytes cover the three padding lengths: two '=', one and none. Empty
  // text and text with non-ASCII bytes have no encoding here and give nullopt.
  struct Case {
    std::string text;
    std::optional<std::string> base64;
  } cases[] = {{"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
               {"user:pass", "dXNlcjpwYXNz"}, {"", std::nullopt}, {"caf\xC3\xA9", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(Base64Encode(c.text), c.base64) << c.text;
}

TEST(BadAnswerTest, ArbitraryBytesFillOnlyWhatTheyName) {
  // One mebibyte of text for a short field: the value must be cut to 31 characters, and a field
  // the answer does not name must stay zero.
  std::string line(1 << 20, 'x');
  std::string huge = "0\nOK\nGeneral.DeviceTitle=" + line + "\n";
  DvrConfigAllRecord all{};
  CgiResponseParser parser;
  EXPECT_EQ(parser.ParseResponse("http://h:80/cgi-bin/user/Config.cgi?action=get&category=*", huge, &all, true), 1);
  EXPECT_EQ(std::string(all.general.deviceTitle), std::string(31, 'x'));
  EXPECT_EQ(all.general.turboStep, 0);

  // NUL bytes inside: the answer ends at the first.
  std::string withNul = "0\nOK\nGeneral.Maxlog=4\n\0General.TurboStep=9\n"s;
  DvrGeneralConfig general{};
  EXPECT_EQ(parser.ParseResponse("http://h:80/cgi-bin/user/Config.cgi?action=get&category=General.*", withNul,
                                 &general, true),
            1);
  // The line before the NUL counts and the one after it does not, so turboStep keeps its zero. The
  // s suffix on the literal is needed to carry the bytes behind the NUL into the string.
  EXPECT_EQ(general.maxLog, 4);
  EXPECT_EQ(general.turboStep, 0);

  // No terminator: only the given bytes are read.
  const char unterminated[] = {'0', '\n', 'O', 'K', '\n', 'G', 'e', 'n', 'e', 'r', 'a', 'l', '.', 'M', 'a', 'x',
                               'l', 'o', 'g', '=', '7', '7', '7'};
  // The view covers 21 of the 23 bytes: 5 of framing, 15 for "General.Maxlog=" and a single 7.
  // Reading past its end would give 777 instead of 7.
  EXPECT_EQ(parser.ParseResponse("http://h:80/cgi-bin/user/Config.cgi?action=get&category=General.*",
                                 std::string_view(unterminated, 21), &general, true),
            1);
  EXPECT_EQ(general.maxLog, 7);
}

}  // namespace
}  // namespace onwatch
