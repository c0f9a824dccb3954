// Writes of every kind the live library sends, each read back afterwards
// through the page a client reads it with; users added, updated, deleted.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sim/src/device/device_kind.h"
#include "sim/src/protocol/handle_request.h"
#include "sim/tests/support/test_device.h"

namespace dvrsim::testing {
namespace {

using TypeFilter = bool (*)(int type);
// These filters decide which rows of kWrites run for a type, since the keys and pages differ
// between types.
bool Any(int) { return true; }
bool Camera(int type) { return IsCameraType(type); }
bool Dvr(int type) { return IsDvrType(type); }
// These types call the motion threshold key Threshold, while type 31 calls it TS; hence two
// filters and two rows for the same setting.
bool NamedThreshold(int type) { return type == 39 || type == 40; }
bool ShortThreshold(int type) { return type == 31; }
// Of the types instantiated at the end, 35 is the one that gets the row using this filter.
bool ExtraOption(int type) { return type == 23 || type == 35; }

// One round trip: the writes go to a fresh device, then a single read must show their combined
// effect.
struct WriteCase {
  const char* name;
  TypeFilter applies;
  // Order matters where writes build on each other. The serial row sends 07 ff 01, then a0 55,
  // then 01, and expects the joined log 07ff01a05501, whichever port each write named.
  std::vector<std::string> writes;  // sent in order, each must be accepted
  // The prefix decides who asks: a path under /admin/ goes out with the admin account, anything
  // else as the device user admin.
  std::string read;                 // then this is read (a device page, or an /admin/ path)
  // Matched as one piece of the body, so lines listed together must also be neighbours, in that
  // order, in the answer. The clock rows stop short of the full seconds because the clock may run
  // on between write and read; "23:59:0" leaves ten seconds of room.
  std::string expected;             // and must hold this text
  // Left empty when there is nothing to rule out. The cleared log needs it, because "0\nOK\n"
  // alone would also match a log that still holds "Power on".
  std::string absent = "";          // and must not hold this one
};

// Numbers stay with their entries. Presets 1, 2 and 3 are added, 1 is deleted and 5 inserted,
// which leaves 2, 3 and 5 without renumbering. Cruise anchors 1 and 2 are added, an insert at
// anchor 1 makes anchor 3 and puts it in front, and anchor 4 comes and goes, so the order reads
// 3;1;2. Partial updates keep the fields they leave out, and a pan of 500 is held at the limit of
// 170.
const WriteCase kWrites[] = {
    {"colour of a camera", Camera,
     {"/cgi-bin/user/Config.cgi?action=set&Video.I0.Brightness=7&Video.I0.Contrast=8&Video.I0.Hue=9&Video.I0.Saturation=10"},
     "/cgi-bin/user/Config.cgi?action=get&category=Video.*", "Video.I0.Contrast=8\nVideo.I0.Hue=9\n"},
    {"colour of a DVR channel", Dvr,
     {"/cgi-bin/user/Config.cgi?action=set&DVR.Camera.CH3.Brightness=1&DVR.Camera.CH3.Contrast=2"
      "&DVR.Camera.CH3.Hue=3&DVR.Camera.CH3.Sue=4"},
     "/cgi-bin/user/Config.cgi?action=get&category=DVR.Camera.CH3.*", "DVR.Camera.CH3.Sue=4\nDVR.Camera.CH3.Hue=3\n"},
    {"clock", Any, {"/cgi-bin/supervisor/Time.cgi?action=set&year=2011&month=4&day=17&hour=9&minute=5&second=30"},
     "/cgi-bin/supervisor/Time.cgi?action=get", "2011/04/17 Sun 09:05:"},
    {"clock without seconds", Any, {"/cgi-bin/supervisor/Time.cgi?action=set&year=2020&month=2&day=29&hour=23&minute=59"},
     "/cgi-bin/supervisor/Time.cgi?action=get", "2020/02/29 Sat 23:59:0"},
    {"time server, then the clock from it", Any,
     {"/cgi-bin/user/Config.cgi?action=set&Network.SNTP.GMT=3&Network.SNTP.GMTOffset=-300"
      "&Network.SNTP.ServerName=ntp%20one",
      "/cgi-bin/supervisor/Time.cgi?action=sync"},
     "/cgi-bin/user/Config.cgi?action=get&category=Network.SNTP.*",
     "Network.SNTP.GMT=3\nNetwork.SNTP.GMTOffset=-300\nNetwork.SNTP.Method=AUTOMATIC\nNetwork.SNTP.ServerName=ntp one\n"},
    {"audio channel", Any, {"/OPTION:SET_PARAMETER&audio_ch=1"}, "/cgi-bin/user/Config.cgi?action=get&category=Audio.*",
     "Audio.ActiveChannel=1\n"},
    {"event log cleared", Any, {"/cgi-bin/supervisor/Log.cgi?action=query&type=event_log&command=clean"},
     "/cgi-bin/supervisor/Log.cgi?action=query&type=event_log&command=latest&log_num=18&log_type=ALL", "0\nOK\n",
     "Power on"},
    {"maximum users", Any, {"/cgi-bin/supervisor/PwdGrp.cgi?action=update&max_user=12"},
     "/cgi-bin/supervisor/PwdGrp.cgi?action=get&param=max_user", "max_user=12\n"},
    {"anonymous login", Any, {"/cgi-bin/supervisor/PwdGrp.cgi?action=update&AnonymousLogin=ENABLE"},
     "/cgi-bin/user/Config.cgi?action=get&category=Account.*", "Account.AnonymousLogin=ENABLE\n"},
    {"motion detection of a DVR of types 39 and 40", NamedThreshold,
     {"/cgi-bin/user/Config.cgi?action=set&DVR.Detection.CH2.Detect=OFF&DVR.Detection.CH2.Threshold=44"
      "&DVR.Detection.CH2.Alarm=N.O.&DVR.Detection.CH2.MaskArea=1,2,3"},
     "/cgi-bin/user/Config.cgi?action=get&category=DVR.*",
     "DVR.Detection.CH2.Detect=OFF\nDVR.Detection.CH2.LS=5\nDVR.Detection.CH2.SS=3\nDVR.Detection.CH2.Threshold=44\n"},
    {"motion detection of a DVR of type 31", ShortThreshold,
     {"/cgi-bin/user/Config.cgi?action=set&DVR.Detection.CH2.TS=44"}, "/cgi-bin/user/Config.cgi?action=get&category=DVR.*",
     "DVR.Detection.CH2.TS=44\n"},
    {"motion detection of a camera", Camera,
     {"/cgi-bin/user/Config.cgi?action=set&Camera.Detection.MaskArea=a,b&Camera.Detection.Sensitivity=9"},
     "/cgi-bin/user/Config.cgi?action=get&category=Camera.*", "Camera.Detection.Sensitivity=9\nCamera.Detection.LS=3\n"
                                                              "Camera.Detection.MaskArea=a,b\n"},
    {"attached device: the engine's channel table follows", Dvr,
     {"/cgi-bin/user/Config.cgi?action=set&DVR.Device.CH2.DeviceType=PTZ&DVR.Device.CH2.ID=7"
      "&DVR.Device.CH2.Protocol=NORMAL&DVR.Device.CH2.Rate=19200"},
     "/cgi-bin/user/Connect.cgi?action=query", "Channel.2.Kind=11\nChannel.2.PtzAddress=7\n"},
    {"network filter", Any,
     {"/cgi-bin/user/Config.cgi?action=set&Network.Filter.ErrorCount=3&Network.Filter.ErrorLocktime=600"
      "&Network.Filter.Input.Rules=deny%2010.0.0.0%2F8"},
     "/cgi-bin/user/Config.cgi?action=get&category=Network.*",
     "Network.Filter.ErrorCount=3\nNetwork.Filter.ErrorLocktime=600\n"},
    {"whole configuration, one request of many items", Any,
     {"/cgi-bin/user/Config.cgi?action=set&General.DeviceTitle=Back%20door&Notification.Trigger.Alarm=ENABLE"
      "&Notification.Method=MAIL&Network.IPAddress=127.0.0.9&Network.UPNP.Enabled=YES"},
     "/cgi-bin/user/Config.cgi?action=get&category=*", "General.DeviceTitle=Back door\n"},
    {"presets added, inserted, updated, deleted", Camera,
     {"/cgi-bin/supervisor/Preset.cgi?action=add&name=door&pan=10&tilt=5&zoom=1&focus=2",
      "/cgi-bin/supervisor/Preset.cgi?action=add&name=gate&pan=20&tilt=5&zoom=1&focus=2",
      "/cgi-bin/supervisor/Preset.cgi?action=add&name=yard&pan=30&tilt=5&zoom=1&focus=2",
      "/cgi-bin/supervisor/Preset.cgi?action=del&no=1",
      "/cgi-bin/supervisor/Preset.cgi?action=insert&no=5&name=roof&pan=1&tilt=2&zoom=3&focus=4",
      "/cgi-bin/supervisor/Preset.cgi?action=update&no=3&name=Yard&zoom=9"},
     "/cgi-bin/user/PTZ.cgi?action=query&info=preset_list", "0\nOK\nPreset.2.Name=gate\nPreset.3.Name=Yard\nPreset.5.Name=roof\n"},
    {"preset positions in the camera configuration", Camera,
     {"/cgi-bin/supervisor/Preset.cgi?action=add&name=door&pan=10&tilt=5&zoom=1&focus=2",
      "/cgi-bin/supervisor/Preset.cgi?action=update&no=1&pan=-3"},
     "/cgi-bin/user/Config.cgi?action=get&category=Camera.*",
     "Camera.Preset.Count=1\nCamera.Preset.P1.No=1\nCamera.Preset.P1.Name=door\nCamera.Preset.P1.Pan=-3\n"
     "Camera.Preset.P1.Tilt=5\nCamera.Preset.P1.Zoom=1\nCamera.Preset.P1.Focus=2\n"},
    {"cruise anchors added, inserted, updated, deleted", Camera,
     {"/cgi-bin/supervisor/Cruise.cgi?action=add_anchor&sequence=2&preset_no=1&dwell_time=5&speed=1;2;3",
      "/cgi-bin/supervisor/Cruise.cgi?action=add_anchor&sequence=2&preset_no=2&dwell_time=6&speed=4;5;6",
      "/cgi-bin/supervisor/Cruise.cgi?action=insert_anchor&sequence=2&anchor_no=1&preset_no=3&dwell_time=7"
      "&speed=7;8;9",
      "/cgi-bin/supervisor/Cruise.cgi?action=update_anchor&sequence=2&anchor_no=2&preset_no=4&speed=11",
      "/cgi-bin/supervisor/Cruise.cgi?action=add_anchor&sequence=2&preset_no=5&dwell_time=1&speed=1;1;1",
      "/cgi-bin/supervisor/Cruise.cgi?action=del_anchor&sequence=2&anchor_no=4"},
     "/cgi-bin/user/Config.cgi?action=get&category=Camera.*",
     "Camera.Cruise.Seq2.Count=3\nCamera.Cruise.Seq2.AnchorNo=3;1;2\nCamera.Cruise.Seq2.Anchor3.PresetNo=3\n"
     "Camera.Cruise.Seq2.Anchor3.DwellTime=7\n"},
    {"an anchor updated", Camera,
     {"/cgi-bin/supervisor/Cruise.cgi?action=add_anchor&sequence=1&preset_no=1&dwell_time=5&speed=1;2;3",
      "/cgi-bin/supervisor/Cruise.cgi?action=update_anchor&sequence=1&anchor_no=1&preset_no=4&speed=11"},
     "/cgi-bin/user/Config.cgi?action=get&category=Camera.*",
     "Camera.Cruise.Seq1.Anchor1.PresetNo=4\nCamera.Cruise.Seq1.Anchor1.DwellTime=5\n"
     "Camera.Cruise.Seq1.Anchor1.Speed.Pan=11\nCamera.Cruise.Seq1.Anchor1.Speed.Tilt=2\n"},
    {"cruise settings and sequence names", Camera,
     {"/cgi-bin/supervisor/Cruise.cgi?&mode=AutoPan&sequence=1&name=Round&activeseq=3&action=autopan&left=-40"
      "&speed=7&smart_sorting=ENABLE",
      "/cgi-bin/supervisor/Cruise.cgi?sequence=4&name=Night"},
     "/cgi-bin/user/Config.cgi?action=get&category=*",
     "Camera.Cruise.Mode=AutoPan\nCamera.Cruise.SmartSorting=ENABLE\nCamera.Cruise.ActiveSeq=3\n"
     "Camera.Cruise.AutoPan.LeftLimit.Pan=-40\nCamera.Cruise.AutoPan.RightLimit.Pan=90\n"
     "Camera.Cruise.AutoPan.Speed.Pan=7\n"},
    {"PTZ moved", Camera,
     {"/cgi-bin/user/PTZ.cgi?action=set&Mode=2&info=location&LocationP=12&LocationT=-3&LocationZ=40&LocationF=5",
      "/cgi-bin/user/PTZ.cgi?action=set&Mode=4&info=location&LocationP=500"},
     "/cgi-bin/user/PTZ.cgi?action=query&info=location",
     "Location-Pan=170\nLocation-Tilt=-3\nLocation-Zoom=40\nLocation-Focus=5\n"},
    {"serial bytes to the controller and to a channel, in order", Dvr,
     {"/cgi-bin/user/Serial.cgi?action=write&device=MASTER&data=07%20ff%2001%20",
      "/cgi-bin/user/Serial.cgi?action=write&instruct=move&device=SLAVE&channel=2&baudrate=2&data=a0%2055",
      "/cgi-bin/user/Serial.cgi?action=write&instruct=limit&device=SLAVE&channel=1&data=01"},
     "/admin/serial", "\"hex\":\"07ff01a05501\""},
    {"serial bytes of a camera's own head", Camera, {"/cgi-bin/user/Serial.cgi?action=write&device=MASTER&data=D0%2001"},
     "/admin/serial", "\"hex\":\"d001\""},
    {"DVR channel choice", Dvr, {"/cgi-bin/user/Image.cgi?action=set&channel=3"}, "/admin/state", "\"view\":3"},
    {"DVR view through device control", Dvr, {"/cgi-bin/user/Control.cgi?action=set&code=2&value=2"}, "/admin/state",
     "\"view\":2"},
    {"the extra option through device control", ExtraOption,
     {"/cgi-bin/user/Control.cgi?action=set&code=3&value=1"}, "/cgi-bin/user/Connect.cgi?action=query",
     "ExtraOption.Enabled=1\n"},
    {"searches and the remote control", Dvr,
     {"/cgi-bin/supervisor/NetworkBk.cgi?action=playback&hdd_num=0&&start_time=2011%204%2017%209%205%2030",
      "/cgi-bin/supervisor/NetworkBk.cgi?action=event_search&hdd_num=0&event=motion&channel=1"
      "&start_time=2011%204%2017%209%205%2030",
      "/cgi-bin/supervisor/NetworkBk.cgi?action=retr&command=on"},
     "/admin/requests", "retr&command=on\",\"user\":\"admin\",\"status\":\"0\""},
    {"engine commands", Any,
     {"/cgi-bin/user/PTZ.cgi?action=command&target=16777216&flags=196608&command=1966080&value=5",
      "/cgi-bin/user/Control.cgi?action=property&key=524305&value=513"},
     "/admin/requests", "action=property&key=524305&value=513\",\"user\":\"admin\",\"status\":\"0\""},
};

// The parameter is the device type, so each test below runs once for each type instantiated at the
// end.
class WritesTest : public ::testing::TestWithParam<int> {};

// Goes through the whole table for one type and collects failures rather than stopping at the
// first, so one run shows which writes are broken.
TEST_P(WritesTest, EachWriteIsReadBack) {
  const int type = GetParam();
  for (const WriteCase& write : kWrites) {
    if (!write.applies(type)) continue;
    // Names the row in failure output, since the rows share the same assertions.
    SCOPED_TRACE(write.name);
    // A new device for each row keeps rows independent. Several count on it: the first preset or
    // anchor added must get number 1, and the serial log must hold only the row's own bytes.
    TestDevice device(type);
    for (const std::string& target : write.writes) {
      // A write answers with the bare status and nothing after it, so the body is compared whole.
      EXPECT_EQ(device.Body(target), "0\nOK\n") << target;
    }
    // GET is given explicitly because Admin defaults to POST, while Ask already defaults to GET.
    Answer read = write.read.starts_with("/admin/") ? device.Admin(write.read, "GET") : device.Ask(write.read);
    // Only the first 2000 characters are printed on failure, as a read of category=* returns the
    // whole configuration.
    EXPECT_NE(read.body.find(write.expected), std::string::npos) << read.body.substr(0, 2000);
    // The guard is needed because find("") returns 0, not npos, which would fail each row that
    // leaves absent empty.
    if (!write.absent.empty()) {
      EXPECT_EQ(read.body.find(write.absent), std::string::npos) << read.body;
    }
  }
}

// Follows one account, op, through its life on a single device. The steps depend on each other, so
// the writes that change the account use ASSERT and end the test if refused.
TEST_P(WritesTest, UsersAreAddedUpdatedAndDeleted) {
  TestDevice device(GetParam());
  const std::string pwd = "/cgi-bin/supervisor/PwdGrp.cgi?action=";
  ASSERT_EQ(device.Body(pwd + "add&user=op&pwd=first&grp=user&lifetime=1%20HOUR"), "0\nOK\n");
  // Adding "OP" while "op" exists must fail as a duplicate, and the first account must keep its
  // password, which the login below confirms.
  EXPECT_EQ(device.Body(pwd + "add&user=OP&pwd=x&grp=user&lifetime=1%20HOUR"), "-1\nInvalid argument\n")
      << "names are the same without regard to case";
  std::string list = device.Body(pwd + "list");
  EXPECT_NE(list.find("op.Level=USER\nop.Lifetime=1 HOUR\n"), std::string::npos) << list;

  // The new user can log in, at the level of its group.
  struct {
    std::string target = "/cgi-bin/user/Config.cgi?action=get&category=General.*";
  } request;
  // Builds the request by hand because TestDevice::Ask would sign it with PasswordOf("op"),
  // "op-pw", whereas this account has passwords of its own. The lambda returns only the body,
  // which carries the refusal text too.
  auto ask = [&](std::string_view password, std::string_view target) {
    Request r;
    r.target = target;
    r.authorization = BasicHeader("op", password);
    return HandleRequest(device.device(), r).body;
  };
  // The group user opens pages under /cgi-bin/user/ but not those under /cgi-bin/supervisor/, so
  // the same login passes here and is refused on the next line.
  EXPECT_TRUE(ask("first", request.target).starts_with("0\nOK\n"));
  // A known user without the right level gets -1 and "Access denied"; wrong credentials get 401
  // instead, as checked further down.
  EXPECT_EQ(ask("first", pwd + "list"), "-1\nAccess denied\n");

  // Password, group and lifetime change in one request, and the checks after it cover each of the
  // three.
  ASSERT_EQ(device.Body(pwd + "update&user=op&pwd=second&grp=supervisor&lifetime=INFINITE"), "0\nOK\n");
  // The old password must stop working at once, with no login left over from the earlier requests.
  EXPECT_EQ(ask("first", request.target), "401\nUnauthorized\n");
  // The page denied to op before the update is now open, which shows that the new group counts for
  // access and not only in the listing.
  EXPECT_TRUE(ask("second", pwd + "list").starts_with("0\nOK\n"));
  list = device.Body(pwd + "list");
  EXPECT_NE(list.find("op.Level=SUPERVISOR\nop.Lifetime=INFINITE\n"), std::string::npos) << list;
  // op comes fifth, after the admin, user, guest and nobody accounts that TestDevice creates, so
  // changing those accounts would shift this number. The password's line is present but its value
  // is left blank.
  EXPECT_NE(device.Body("/cgi-bin/user/Config.cgi?action=get&category=*").find("Account.User5.Username=op\n"
                                                                             "Account.User5.Password=\n"
                                                                             "Account.User5.Level=SUPERVISOR\n"),
            std::string::npos);

  ASSERT_EQ(device.Body(pwd + "del&user=op"), "0\nOK\n");
  // The password was valid until the deletion, so the 401 can only come from the missing account.
  EXPECT_EQ(ask("second", request.target), "401\nUnauthorized\n");
  // Deleting or updating a user that no longer exists is an invalid argument, not a silent
  // success, and the update must not create the account again.
  EXPECT_EQ(device.Body(pwd + "del&user=op"), "-1\nInvalid argument\n");
  EXPECT_EQ(device.Body(pwd + "update&user=op&pwd=a&grp=user&lifetime=INFINITE"), "-1\nInvalid argument\n");
}

// Sends one bad request after another to the same device, then compares the configuration with a
// copy taken before the first, so a trace left by any of them in the configuration shows up.
TEST_P(WritesTest, RefusedWritesChangeNothing) {
  TestDevice device(GetParam());
  const std::string before = device.Body("/cgi-bin/user/Config.cgi?action=get&category=*");
  // Pairs of target and exact answer. The first two rows set General.DeviceTitle: one adds an
  // unknown key after a valid title, so it must be refused as a whole and not applied halfway; the
  // other hides a line feed, %0A, in the value, which would break the line-by-line format of the
  // answers. The date row asks for 30 February, a day that no year has.
  const char* refused[][2] = {
      {"/cgi-bin/user/Config.cgi?action=set&General.DeviceTitle=x&No.Such.Key=1", "-1\nUnknown request\n"},
      {"/cgi-bin/user/Config.cgi?action=set&General.DeviceTitle=two%0Alines", "-1\nInvalid argument\n"},
      {"/cgi-bin/user/Config.cgi?action=set", "-1\nInvalid argument\n"},
      {"/cgi-bin/supervisor/Time.cgi?action=set&year=2011&month=2&day=30&hour=1&minute=1", "-1\nInvalid argument\n"},
      {"/cgi-bin/supervisor/PwdGrp.cgi?action=add&user=a.b&pwd=x&grp=user&lifetime=INFINITE", "-1\nInvalid argument\n"},
      {"/cgi-bin/supervisor/PwdGrp.cgi?action=add&user=ab&pwd=x&grp=boss&lifetime=INFINITE", "-1\nInvalid argument\n"},
      {"/cgi-bin/supervisor/PwdGrp.cgi?action=add&user=ab&pwd=x&grp=user&lifetime=2%20DAYS", "-1\nInvalid argument\n"},
      {"/cgi-bin/supervisor/PwdGrp.cgi?action=update&max_user=2", "-1\nInvalid argument\n"},
      {"/cgi-bin/user/Serial.cgi?action=write&device=MASTER&data=zz", "-1\nInvalid argument\n"},
      {"/cgi-bin/user/Control.cgi?action=set&code=2&value=99", "-1\nInvalid argument\n"},
  };
  // The expected answers hold for cameras and DVRs alike, so no type filter is needed here.
  for (const auto& [target, expected] : refused) EXPECT_EQ(device.Body(target), expected) << target;
  // Had the valid half of the first request been applied, the title "x" would make this comparison
  // fail. The accounts are part of this page too, so a user added by a refused request would also
  // show.
  EXPECT_EQ(device.Body("/cgi-bin/user/Config.cgi?action=get&category=*"), before);
  // Serial bytes are kept outside the configuration, so the refused "zz" is checked separately:
  // the log must still be empty.
  EXPECT_NE(device.Admin("/admin/serial", "GET").body.find("\"hex\":\"\""), std::string::npos);
}

// The list mixes cameras and DVRs so that the rows of both kinds get run. The lambda names each
// instance after its type, such as Type39, which makes a single type easy to select with a test
// filter; without it the instances would be numbered by position.
INSTANTIATE_TEST_SUITE_P(Types, WritesTest, ::testing::Values(2, 35, 31, 39, 40),
                         [](const ::testing::TestParamInfo<int>& info) { return "Type" + std::to_string(info.param); });

}  // namespace
}  // namespace dvrsim::testing
