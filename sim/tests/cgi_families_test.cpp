// Every CGI family the live library asks, for every device type with a
// profile: the answer in the device framing ("0", "OK", key=value lines) with
// the line that family is read for, or the refusal a device of that kind gives.
#include <gtest/gtest.h>

#include <string>

#include "sim/src/device/device_kind.h"
#include "sim/tests/support/test_device.h"

namespace dvrsim::testing {
namespace {

// Asks a fresh TestDevice of each listed type for a table of requests and checks how its answers
// are framed and what they hold. Each table row carries a request, the start of a line expected in
// the answer and the kinds of device that have it. The first test walks the rows in order on one
// device and lets IsCameraType choose between a full answer and the refusal. The second test
// checks what a device says of its own type, model and channel count. Both look for lines through
// HasLineStarting, so an expected text is matched from the start of a line and not to its end.
enum class Kinds { kAll, kCamera, kDvr };

struct FamilyCase {
  const char* target;
  const char* line;  // a data line the answer must hold (its start); "" when any may do
  Kinds kinds;       // device kinds that have this family; the others refuse it
};

// The expected text is a prefix: "20" for the clock matches any year from 2000 to 2099, and
// "max_user=8" is not held to end there. Rows with "" are for lists and pages that may be empty.
// The CH4 row needs every DVR type in the suite to have at least four channels; type 31 has
// exactly four.
const FamilyCase kFamilies[] = {
    {"/cgi-bin/user/Config.cgi?action=get&category=*", "General.DeviceTitle=", Kinds::kAll},
    {"/cgi-bin/user/Config.cgi?action=get&category=General.*", "General.Language=English", Kinds::kAll},
    {"/cgi-bin/user/Config.cgi?action=get&category=Network.*", "Network.SNTP.GMTOffset=0", Kinds::kAll},
    {"/cgi-bin/user/Config.cgi?action=get&protocol=static&category=Network.*", "Network.IPAddress=", Kinds::kAll},
    {"/cgi-bin/user/Config.cgi?action=get&category=Network.SNTP.*", "Network.SNTP.ServerName=", Kinds::kAll},
    {"/cgi-bin/user/Config.cgi?action=get&category=Notification.*", "Notification.Method=", Kinds::kAll},
    {"/cgi-bin/user/Config.cgi?action=get&category=Video.*", "Video.I0.Framerate=25", Kinds::kCamera},
    {"/cgi-bin/user/Config.cgi?action=get&category=Camera.*", "Camera.Preset.Count=0", Kinds::kCamera},
    {"/cgi-bin/user/Config.cgi?action=get&category=Camera.System.*", "Camera.System.Display=", Kinds::kCamera},
    {"/cgi-bin/user/Config.cgi?action=get&category=Camera.Cruise.Seq2.AnchorNo", "Camera.Cruise.Seq2.AnchorNo=",
     Kinds::kCamera},
    {"/cgi-bin/user/Config.cgi?action=get&category=Misc.DaylightSaving.*", "Misc.DaylightSaving.Enable=",
     Kinds::kCamera},
    {"/cgi-bin/user/Config.cgi?action=get&category=DVR.*", "DVR.Record.Quality=HIGH", Kinds::kDvr},
    {"/cgi-bin/user/Config.cgi?action=get&category=DVR.Camera.*", "DVR.Camera.CH1.Title=Camera 1", Kinds::kDvr},
    {"/cgi-bin/user/Config.cgi?action=get&category=DVR.Camera.CH4.*", "DVR.Camera.CH4.Title=Camera 4", Kinds::kDvr},
    {"/cgi-bin/user/Config.cgi?action=get&category=DVR.Misc.*", "DVR.Misc.DateFormat=", Kinds::kDvr},
    {"/cgi-bin/user/Config.cgi?action=get&category=DVR.Display.*", "DVR.Display.Title=ON", Kinds::kDvr},
    {"/cgi-bin/guest/UserInfo.cgi?action=get", "Online-Number=0", Kinds::kAll},
    {"/cgi-bin/guest/UserInfo.cgi?action=checkip", "127.0.0.1:", Kinds::kAll},
    {"/cgi-bin/supervisor/PwdGrp.cgi?action=get&param=max_user", "max_user=8", Kinds::kAll},
    {"/cgi-bin/supervisor/PwdGrp.cgi?action=list", "admin.Level=SUPERVISOR", Kinds::kAll},
    {"/cgi-bin/supervisor/Firmware.cgi?action=get&information=version", "Firmware-Version=", Kinds::kAll},
    {"/cgi-bin/supervisor/Time.cgi?action=get", "20", Kinds::kAll},
    {"/cgi-bin/supervisor/Log.cgi?action=query&type=event_log&command=latest&log_num=18&log_type=ALL", "1 1 ",
     Kinds::kAll},
    {"/cgi-bin/supervisor/Log.cgi?action=query&type=event_log&command=backward&log_num=18&log_type=ALL", "",
     Kinds::kAll},
    {"/cgi-bin/supervisor/Log.cgi?action=query&type=event_log&command=forward&log_num=18&log_type=ALL", "",
     Kinds::kAll},
    {"/cgi-bin/supervisor/NetworkBk.cgi?action=query&type=hdd", "HDD=0", Kinds::kDvr},
    {"/cgi-bin/supervisor/NetworkBk.cgi?action=query&type=search_list&command=first&hdd_num=0&list_num=0"
     "&list_type=ALL",
     "", Kinds::kDvr},
    {"/cgi-bin/user/PTZ.cgi?action=query&info=ptz_limit", "PanLLimit=", Kinds::kCamera},
    {"/cgi-bin/user/PTZ.cgi?action=query&info=location", "Location-Pan=0", Kinds::kCamera},
    {"/cgi-bin/user/PTZ.cgi?action=query&info=preset_list", "", Kinds::kCamera},
    {"/cgi-bin/guest/Login.cgi?", "Product-ID-Minor=", Kinds::kAll},
    {"/cgi-bin/nobody/Machine.cgi?action=get_capability", "Product.ID=", Kinds::kAll},
    {"/cgi-bin/user/Connect.cgi?action=query", "Device.Type=", Kinds::kAll},
};

// Walks the body line by line and compares only at line starts, so "Language=" would not be found
// inside "General.Language=English". The body may end with or without a newline.
bool HasLineStarting(const std::string& body, std::string_view start) {
  // This comes before the loop so that a row with "" passes even when the answer has no data after
  // its status lines.
  if (start.empty()) return true;
  size_t at = 0;
  while (at < body.size()) {
    size_t end = body.find('\n', at);
    // On a last line without a newline, end is npos and the length is far too large, but substr
    // cuts it to what is left. In "a=1\nb=2" the second round has at = 4 and compares "b=2".
    if (std::string_view(body).substr(at, end - at).starts_with(start)) return true;
    // Without this break, npos + 1 would wrap to 0 and the search would start again from the top
    // for ever.
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return false;
}

class CgiFamiliesTest : public ::testing::TestWithParam<int> {};

TEST_P(CgiFamiliesTest, EveryFamilyAnswersInTheDeviceFraming) {
  const int type = GetParam();
  TestDevice device(type);
  const bool camera = IsCameraType(type);
  for (const FamilyCase& family : kFamilies) {
    // All rows run in one test, so a failure needs the request printed with it to tell which row
    // it was.
    SCOPED_TRACE(family.target);
    Answer answer = device.Ask(family.target);
    // A refusal is also HTTP 200; the failure is told in the body by "-1".
    EXPECT_EQ(answer.httpStatus, 200);
    // For a type 40 device camera is false: a kDvr row gives false == false, so the family is
    // there, and a kCamera row gives true == false, so it must be refused.
    const bool has = family.kinds == Kinds::kAll || (family.kinds == Kinds::kCamera) == camera;
    if (!has) {
      EXPECT_EQ(answer.body, "-1\nUnknown request\n");
      continue;
    }
    // This has to be an ASSERT: the five characters of "0\nOK\n" are cut off next, and substr(5)
    // throws on a body shorter than that.
    ASSERT_TRUE(answer.body.starts_with("0\nOK\n")) << answer.body;
    EXPECT_TRUE(HasLineStarting(answer.body.substr(5), family.line)) << answer.body.substr(0, 400);
    // Every data line is one key=value line (a list line has no "=" to hold).
    EXPECT_EQ(answer.body.back(), '\n');
  }
}

TEST_P(CgiFamiliesTest, TheDeviceTellsItsOwnTypeModelAndChannels) {
  const int type = GetParam();
  TestDevice device(type);
  const std::string model(ModelIdentifierOf(type));
  EXPECT_TRUE(HasLineStarting(device.Body("/cgi-bin/guest/Login.cgi?"), "Product-ID-Minor=" + model));
  EXPECT_TRUE(HasLineStarting(device.Body("/cgi-bin/nobody/Machine.cgi?action=get_capability"), "Product.ID=" + model));
  const std::string connect = device.Body("/cgi-bin/user/Connect.cgi?action=query");
  EXPECT_TRUE(HasLineStarting(connect, "Device.Type=" + std::to_string(type)));
  // These counts are written out here and not read from the device's profile, so a new DVR type in
  // the suite needs its own branch or it is taken to have one channel.
  const int channels = type == 31 ? 4 : type == 39 ? 16 : type == 40 ? 8 : 1;
  EXPECT_TRUE(HasLineStarting(connect, "Video.Channels=" + std::to_string(channels)));
  EXPECT_TRUE(HasLineStarting(connect, "Video.Width=704"));
  // A DVR describes each channel on a line of its own and a camera has no such lines. Type 40 must
  // hold "Channel.8.Kind=" and not "Channel.9.Kind="; type 2 must not even hold "Channel.1.Kind=".
  EXPECT_EQ(HasLineStarting(connect, "Channel." + std::to_string(channels) + ".Kind="), !IsCameraType(type));
  EXPECT_FALSE(HasLineStarting(connect, "Channel." + std::to_string(channels + 1) + ".Kind="));
  // A DVR has its channels' settings, one more it does not know.
  const std::string past = "/cgi-bin/user/Config.cgi?action=get&category=DVR.Camera.CH" + std::to_string(channels + 1) + ".*";
  // Type 31 is asked for CH5 and refuses it. A camera is asked for CH2 and gives the same refusal,
  // since it has no DVR settings at all.
  EXPECT_EQ(device.Body(past), "-1\nUnknown request\n");
}

// The numbers are device types, and the lambda makes them readable in test names, as in "Type31".
// A type added here runs through the whole table, so its kind must fit the rows.
INSTANTIATE_TEST_SUITE_P(Types, CgiFamiliesTest, ::testing::Values(2, 35, 31, 39, 40),
                         [](const ::testing::TestParamInfo<int>& info) { return "Type" + std::to_string(info.param); });

}  // namespace
}  // namespace dvrsim::testing
