// The state file: what was written comes back after a restart, the file is
// replaced whole, and it holds no password; the event log's pages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/testing/temp_folder.h"
#include "sim/src/device/state_file.h"
#include "sim/src/protocol/handle_request.h"
#include "sim/tests/support/test_device.h"

namespace dvrsim::testing {
namespace {

using dvr::testing::TempFolder;

// Writes one setting of many kinds through a first device, then loads the file into a second one
// and asks it for the same things.
TEST(StateTest, WritesComeBackAfterARestart) {
  TempFolder folder;
  const std::string path = folder.Path("state.txt");
  // Some values hold commas or semicolons, as "door,left" and "1;2;3" do. The state text uses both
  // as separators itself, so saving and loading must keep the two apart.
  const std::string writes[] = {
      "/cgi-bin/user/Config.cgi?action=set&General.DeviceTitle=Kept%20title",
      "/cgi-bin/supervisor/PwdGrp.cgi?action=add&user=op&pwd=opsecret&grp=user&lifetime=1%20DAY",
      "/cgi-bin/supervisor/PwdGrp.cgi?action=update&max_user=10",
      "/cgi-bin/supervisor/Time.cgi?action=set&year=2030&month=6&day=1&hour=12&minute=0&second=0",
      "/cgi-bin/supervisor/Preset.cgi?action=add&name=door,left&pan=10&tilt=5&zoom=1&focus=2",
      "/cgi-bin/supervisor/Cruise.cgi?action=add_anchor&sequence=3&preset_no=1&dwell_time=5&speed=1;2;3",
      "/cgi-bin/supervisor/Cruise.cgi?sequence=3&name=Night",
      "/cgi-bin/user/PTZ.cgi?action=set&Mode=4&info=location&LocationP=33",
      "/cgi-bin/user/Serial.cgi?action=write&device=MASTER&data=0a%200b",
  };
  std::string before;
  {
    TestDevice device(2, path);
    // Each write must succeed, or the comparison after the restart would say nothing about it.
    for (const std::string& write : writes) ASSERT_EQ(device.Body(write), "0\nOK\n") << write;
    before = device.Body("/cgi-bin/user/Config.cgi?action=get&category=*");
  }
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().find("opsecret"), std::string::npos) << "only a hash of a password is kept";
  EXPECT_NE(text.str().find("op;user;1 DAY;pbkdf2-sha256$"), std::string::npos);
  struct stat info{};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // Only the owner may read or write the file, which holds password hashes.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // No temporary file may stay behind beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  TestDevice restarted(2, path);
  {
    // The block lets go of the locked state before the device is asked again.
    auto state = restarted.device().Lock();
    std::string error;
    ASSERT_TRUE(LoadStateFile(path, *state, error)) << error;
  }
  EXPECT_EQ(restarted.Body("/cgi-bin/user/Config.cgi?action=get&category=*"), before);
  // Looks only for the date, as the time of day may have moved on since it was set.
  EXPECT_NE(restarted.Body("/cgi-bin/supervisor/Time.cgi?action=get").find("2030/06/01"), std::string::npos);
  EXPECT_NE(restarted.Body("/cgi-bin/user/PTZ.cgi?action=query&info=location").find("Location-Pan=33\n"),
            std::string::npos);
  // The text "0a 0b" was written as two bytes in hex, and they are shown without the space.
  EXPECT_NE(restarted.Admin("/admin/serial", "GET").body.find("\"hex\":\"0a0b\""), std::string::npos);
  Request request;
  request.target = "/cgi-bin/guest/Login.cgi?";
  // Logs in with the plain password, which proves that the stored hash still fits it after
  // loading.
  request.authorization = BasicHeader("op", "opsecret");
  EXPECT_EQ(HandleRequest(restarted.device(), request).httpStatus, 200);
}

TEST(StateTest, AStateTextThatIsNotOneIsRefused) {
  TestDevice device(39);
  auto state = device.device().Lock();
  std::string error;
  // Besides an empty text and one without the first line, this tries a user line with "boss", a
  // preset with too few values and an unknown key. An unknown key is refused, while an unknown
  // name after "Setting." is only left out, as shown below.
  for (const char* text : {"", "garbage\n", "# dvrsim state 1\nUser=x;boss;INFINITE;h\n",
                           "# dvrsim state 1\nPreset=1,2\n", "# dvrsim state 1\nNo.Such=1\n"}) {
    EXPECT_FALSE(ApplyStateText(text, *state, error)) << text;
  }
  // Settings the profile has no longer are left out; the rest is taken.
  EXPECT_TRUE(ApplyStateText("# dvrsim state 1\nSetting.Gone.Key=1\nSetting.General.Maxlog=7\n", *state, error));
  EXPECT_EQ(state->settings.Get("General.Maxlog"), "7");
  EXPECT_FALSE(state->settings.Has("Gone.Key"));
}

TEST(EventLogTest, PagesRunNewestFirstAndMoveBackAndForward) {
  EventLog log;
  // Entries are numbered from 1 in the order they are added, so 40 is the newest.
  for (int i = 1; i <= 40; ++i) log.Add(kLogMotion, i * 1000, 1, "e" + std::to_string(i));
  auto numbers = [](const std::vector<LogEntry>& page) {
    std::vector<int> out;
    for (const LogEntry& e : page) out.push_back(e.number);
    return out;
  };
  EXPECT_EQ(numbers(log.Latest(3)), (std::vector<int>{40, 39, 38}));
  EXPECT_EQ(numbers(log.Backward(3)), (std::vector<int>{37, 36, 35}));
  // Forward gives the page after the one last shown, so one step back and one forward end on the
  // first page again.
  EXPECT_EQ(numbers(log.Forward(3)), (std::vector<int>{40, 39, 38}));
  // Latest starts again from the newest entry whatever was shown before. Pages of 18 then run 40
  // to 23 and 22 to 5, which leaves a short page of 4 to 1 and after it an empty one.
  log.Latest(18);
  log.Backward(18);
  EXPECT_EQ(numbers(log.Backward(18)), (std::vector<int>{4, 3, 2, 1}));
  EXPECT_TRUE(log.Backward(18).empty());
}

}  // namespace
}  // namespace dvrsim::testing
