// dvrview as a person runs it, against simulators the test starts: every
// subcommand's exit status and output, checked against what the simulated
// device holds and received; --help of each; passwords from every source
// and never in the output.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "common/testing/temp_folder.h"
#include "host/src/core/child_process.h"
#include "host/src/image/png_file.h"
#include "host/tests/support/dvrview_program.h"
#include "sim/testing/sim_process.h"

namespace dvrview::testing {
namespace {

using dvr::testing::TempFolder;
using dvrsim::testing::kPassword;
using dvrsim::testing::SimProcess;
using namespace std::chrono_literals;

// Runs dvrview against two simulated devices and compares its exit status and printed text with
// what the devices report. The fixture starts both simulators once and the tests share them, so
// settings, serial bytes and the request log carry over from test to test. Tests that look at a
// growing log therefore read it before the run and compare afterwards. Most runs go through
// Dvrview(), which passes the password in this environment entry, and Admin() fetches the
// simulator's own view from its admin pages.
const std::string kPasswordEnv = std::string("DVRVIEW_PASSWORD=") + kPassword;

class DvrviewProgramTest : public ::testing::Test {
 protected:
  // gtest calls this once, before the first test of the suite. The 176x144 size given here is what
  // the live test expects in the login line and in the PNG files, so the two must change together.
  static void SetUpTestSuite() {
    dvr_ = new SimProcess({"--type", "39", "--size", "176x144"});
    camera_ = new SimProcess({"--type", "2", "--size", "176x144"});
  }
  // The suite owns both simulators through raw pointers. They are deleted only after the last
  // test, when no test can still be using them.
  static void TearDownTestSuite() {
    delete dvr_;
    delete camera_;
  }

  // The port is asked of the running simulator instead of being written into the tests.
  static std::string Device(const SimProcess& sim) { return "127.0.0.1:" + std::to_string(sim.port()); }

  // dvrview with the simulators' password in the environment; the password
  // must never appear in what it prints.
  static ProgramRun Dvrview(const std::vector<std::string>& args, std::chrono::seconds limit = 60s) {
    ProgramRun run = RunDvrview(args, {kPasswordEnv}, limit);
    // EXPECT and not ASSERT: the caller still needs the run, and ASSERT returns without a value,
    // which does not compile in a function that returns one.
    EXPECT_EQ(run.out.find(kPassword), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find(kPassword), std::string::npos) << run.err;
    return run;
  }

  // A failed request gives an empty string. Checks for a text then fail by not finding it, and the
  // polling loop in the events test just tries again.
  static std::string Admin(const SimProcess& sim, const std::string& target) {
    auto answer = sim.AdminClient()->Get(target.c_str());
    return answer ? answer->body : "";
  }

  // Static because SetUpTestSuite is static and gtest makes a new fixture object for each test.
  static SimProcess* dvr_;
  static SimProcess* camera_;
};

SimProcess* DvrviewProgramTest::dvr_ = nullptr;
SimProcess* DvrviewProgramTest::camera_ = nullptr;

// The hexadecimal serial bytes the device has received so far.
std::string SerialHex(const std::string& answer) {
  std::smatch match;
  // An answer without the field and a device that has received nothing both give "". Only the
  // first "hex" field is read.
  return std::regex_search(answer, match, std::regex("\"hex\":\"([0-9a-f]*)\"")) ? match[1].str() : "";
}

// No row gives a device address, so --help has to be answered before missing arguments are
// complained about. Nested commands are asked at each level, such as "config" and "config get".
TEST_F(DvrviewProgramTest, EverySubcommandExplainsItself) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  } cases[] = {
      {{"--help"}, "record"},
      {{"demo", "--help"}, "--record-seconds"},
      {{"live", "--help"}, "--snapshot"},
      {{"config", "--help"}, "set"},
      {{"config", "get", "--help"}, "ptz-presets"},
      {{"config", "set", "--help"}, "General.DeviceTitle"},
      {{"ptz", "--help"}, "preset"},
      {{"ptz", "move", "--help"}, "zoom-in"},
      {{"ptz", "preset", "save", "--help"}, "--name"},
      {{"record", "--help"}, "--seconds"},
      {{"log", "--help"}, "RECORDLOG"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Dvrview(c.args);
    EXPECT_EQ(run.status, 0) << c.args[0] << run.err;
    EXPECT_TRUE(Contains(run.out, "Usage:")) << run.out;
    EXPECT_TRUE(Contains(run.out, c.mentions)) << c.args[0] << ": " << run.out;
  }
}

TEST_F(DvrviewProgramTest, LiveShowsEachChannelsPicturesAndSnapshotsThem) {
  TempFolder folder;
  // Two channels mean two sessions: session 1 shows channel 1 and session 2 shows channel 2. Each
  // leaves its own snapshot beside the common contact sheet.
  const ProgramRun run =
      Dvrview({"live", Device(*dvr_), "--channels", "2", "--seconds", "2", "--snapshot", folder.Path("shots")});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "login: session 1 to " + Device(*dvr_) + " as admin, channel 1 (device type 39, 16 channels, 176x144)"))
      << run.out;
  std::smatch match;
  // ASSERT, because the count below is read from the match.
  ASSERT_TRUE(std::regex_search(run.out, match, std::regex("session 2, channel 2: ([0-9]+) pictures"))) << run.out;
  // Twenty pictures in the two seconds asked for is ten a second. It is a lower bound, so a faster
  // stream passes as well.
  EXPECT_GE(std::stoi(match[1].str()), 20);
  // Every snapshot is announced and is the simulator's picture: its size,
  // and the many colours of its test picture.
  for (const char* name : {"session-1.png", "session-2.png", "contact-sheet.png"}) {
    const std::string path = folder.Path("shots/" + std::string(name));
    EXPECT_TRUE(Contains(run.out, "snapshot: " + path + "\n")) << run.out;
    const std::optional<Picture> picture = ReadPng(path);
    ASSERT_TRUE(picture) << path;
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < picture->rgb.size(); i += 3) {
      // Keeps the upper four bits of each component, so slightly different shades count as one
      // colour: 0xF3, 0x82, 0x10 becomes 0xF81.
      colours.insert(uint32_t(picture->rgb[i] >> 4) << 8 | uint32_t(picture->rgb[i + 1] >> 4) << 4 | (picture->rgb[i + 2] >> 4));
    }
    // A blank picture would give a single colour here, so a file of the right size with nothing
    // drawn in it fails.
    EXPECT_GE(colours.size(), 8u) << path;
    if (std::string(name) != "contact-sheet.png") {
      EXPECT_EQ(picture->width, 176);
      EXPECT_EQ(picture->height, 144);
    } else {
      // The sheet must be wider than 352, the width of two pictures side by side.
      EXPECT_GT(picture->width, 2 * 176);
    }
  }
}

TEST_F(DvrviewProgramTest, LiveForScriptsPrintsOneJsonObjectALineAndShowsEvents) {
  // Raise events while dvrview runs, once its event session has its stream
  // open (the device takes a moment to pass events to a new stream).
  std::atomic<bool> done{false};
  // Both loops watch done, so the thread ends even if the event stream never shows up in the
  // device's state. Otherwise the join below would wait for ever.
  std::thread raiser([&] {
    while (!done && !Contains(Admin(*dvr_, "/admin/state"), "\"events\"")) std::this_thread::sleep_for(50ms);
    while (!done) {
      // Repeated every 300 ms, because a single event could be raised before the device passes
      // events to the new stream.
      dvr_->AdminClient()->Post("/admin/event?kind=motion&channel=3", "", "text/plain");
      std::this_thread::sleep_for(300ms);
    }
  });
  const ProgramRun run = Dvrview({"--json", "live", Device(*dvr_), "--events", "--seconds", "4"});
  // No ASSERT may stand between starting the thread and joining it: leaving the test early would
  // destroy a joinable std::thread, which ends the whole test program.
  done = true;
  raiser.join();
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::set<std::string> types;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    // regex_match needs the whole line to fit, so any plain text mixed into the JSON output fails
    // the test.
    ASSERT_TRUE(std::regex_match(line, match, std::regex("\\{\"type\":\"([a-z-]+)\".*\\}"))) << line;
    types.insert(match[1].str());
  }
  for (const char* type : {"login", "progress", "message", "pictures"}) EXPECT_TRUE(types.contains(type)) << type;
  EXPECT_TRUE(Contains(run.out, "\"kind\":\"event\"")) << run.out;
  EXPECT_TRUE(Contains(run.out, "event at ") && Contains(run.out, "on channel 3")) << run.out;
}

TEST_F(DvrviewProgramTest, AStreamUrlReplacesAChannelsPicturesAndIsShownWithoutItsPassword) {
  auto requests = [&](const std::string& target) {
    const std::string log = Admin(*dvr_, "/admin/requests");
    size_t count = 0;
    // Moves on one character after each hit, so every entry of the log that names the target is
    // counted.
    for (size_t at = log.find(target); at != std::string::npos; at = log.find(target, at + 1)) ++count;
    return count;
  };
  // The quotes are part of the search text: without the closing one, "channel=1" would also count
  // requests for channel=16. The counts are taken first because other tests open streams on the
  // same device.
  const size_t channel1 = requests("\"/stream/video?channel=1\""), channel5 = requests("\"/stream/video?channel=5\"");
  const std::string url = std::string("http://admin:") + kPassword + "@" + Device(*dvr_) + "/stream/video?channel=5";
  const ProgramRun run = Dvrview({"live", Device(*dvr_), "--seconds", "1.5", "--stream", url});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // The URL went in with user and password and must be printed without either.
  EXPECT_TRUE(Contains(run.out, "stream: channel 1 shows http://" + Device(*dvr_) + "/stream/video?channel=5\n")) << run.out;
  // An unchanged count shows that channel 1's own stream was not opened at all, not merely hidden
  // behind the other one.
  EXPECT_EQ(requests("\"/stream/video?channel=1\""), channel1);
  EXPECT_GT(requests("\"/stream/video?channel=5\""), channel5);
  const ProgramRun refused = Dvrview({"live", Device(*dvr_), "--stream", "ftp://elsewhere/x"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(Contains(refused.err, "the engine does not take the stream ftp://elsewhere/x")) << refused.err;
}

TEST_F(DvrviewProgramTest, ConfigGetReadsWhatTheDeviceHolds) {
  // The expected title is read from the device itself, so the test holds whatever an earlier test
  // or the simulator has set.
  auto page = dvr_->Client()->Get("/cgi-bin/user/Config.cgi?action=get&category=General.*");
  ASSERT_TRUE(page);
  std::smatch match;
  ASSERT_TRUE(std::regex_search(page->body, match, std::regex("General.DeviceTitle=([^\n]*)")));
  const ProgramRun general = Dvrview({"config", "get", Device(*dvr_), "general"});
  ASSERT_EQ(general.status, 0) << general.err;
  EXPECT_TRUE(Contains(general.out, "query code 2 (general):\n")) << general.out;
  EXPECT_TRUE(Contains(general.out, "  deviceTitle: " + match[1].str() + "\n")) << general.out;
  // By number, and the whole configuration; passwords only said to be set.
  const ProgramRun time = Dvrview({"config", "get", Device(*dvr_), "14"});
  EXPECT_EQ(time.status, 0);
  EXPECT_TRUE(std::regex_search(time.out, std::regex("  time: 20[0-9]{2}-[0-9]{2}-[0-9]{2} "))) << time.out;
  const ProgramRun all = Dvrview({"config", "get", Device(*dvr_), "all"});
  EXPECT_EQ(all.status, 0);
  // The device has 16 channels, so this line shows that the listing reaches the last one.
  EXPECT_TRUE(Contains(all.out, "dvr.channel.16.title: ")) << all.out;
  EXPECT_TRUE(Contains(all.out, "account.user.1.name: admin\n")) << all.out;
  EXPECT_TRUE(std::regex_search(all.out, std::regex("account.user.1.password: \\((set|empty)\\)\n"))) << all.out;
  const ProgramRun unknown = Dvrview({"config", "get", Device(*dvr_), "frobs"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_TRUE(Contains(unknown.err, "no query code 'frobs'")) << unknown.err;
}

TEST_F(DvrviewProgramTest, ConfigSetWritesThroughItsWriteCodeAndReadsBack) {
  const ProgramRun run =
      Dvrview({"config", "set", Device(*dvr_), "DVR.Camera.CH3.Title=Dock 3", "Account.MaxUsers=9", "DVR.Camera.CH3.Hue=21"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "set DVR.Camera.CH3.Title=Dock 3 (write code 1, whole-configuration write); read back \"Dock 3\""))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "set Account.MaxUsers=9 (write code 16, maximum users); read back \"9\"")) << run.out;
  EXPECT_TRUE(Contains(run.out, "(write code 9, colour); read back \"21\"")) << run.out;
  // The read-back lines are dvrview's own account. The simulator's state shows that the values
  // really arrived, with maxUsers held as a number and the other two as strings.
  const std::string state = Admin(*dvr_, "/admin/state");
  EXPECT_TRUE(Contains(state, "\"DVR.Camera.CH3.Title\":\"Dock 3\"")) << state;
  EXPECT_TRUE(Contains(state, "\"DVR.Camera.CH3.Hue\":\"21\"")) << state;
  EXPECT_TRUE(Contains(state, "\"maxUsers\":9")) << state;
  // A camera's colour goes through the same write code, with its own keys.
  const ProgramRun camera = Dvrview({"config", "set", Device(*camera_), "Video.I0.Saturation=44"});
  EXPECT_EQ(camera.status, 0) << camera.out << camera.err;
  EXPECT_TRUE(Contains(Admin(*camera_, "/admin/state"), "\"Video.I0.Saturation\":\"44\""));

  // Each row breaks one rule: CH17 is one past the last of 16 channels, "many" is not a number,
  // and the title has 41 bytes where 31 are allowed.
  struct Refused {
    const char* assignment;
    const char* message;
  } refused[] = {
      {"No.Such.Key=1", "no setting No.Such.Key"},
      {"Account.MaxUsers=many", "'many' is not a number from 1 to 30"},
      {"DVR.Camera.CH17.Title=x", "no setting DVR.Camera.CH17.Title"},
      {"General.DeviceTitle=a title much longer than thirty-one bytes", "longer than 31 bytes"},
      {"novalue", "expected KEY=VALUE"},
  };
  // Each assignment gets a run of its own, so a message can only come from the mistake beside it.
  for (const Refused& r : refused) {
    const ProgramRun bad = Dvrview({"config", "set", Device(*dvr_), r.assignment});
    EXPECT_EQ(bad.status, 1) << r.assignment;
    EXPECT_TRUE(Contains(bad.err, r.message)) << r.assignment << ": " << bad.err;
  }
}

TEST_F(DvrviewProgramTest, PtzCommandsReachTheDeviceAsItsCamerasSerialBytes) {
  // The serial log only grows and other tests may have added to it, so its present length marks
  // where this test's bytes begin.
  const std::string before = SerialHex(Admin(*dvr_, "/admin/serial"));
  // The move ends by itself: after 0.2 seconds a stop follows, which is why one run reports both
  // command 54 and command 47.
  const ProgramRun move = Dvrview({"ptz", "move", Device(*dvr_), "left", "--channel", "1", "--seconds", "0.2"});
  ASSERT_EQ(move.status, 0) << move.out << move.err;
  EXPECT_TRUE(Contains(move.out, "ptz: left at speed 32 on channel 1 (command 54)")) << move.out;
  EXPECT_TRUE(Contains(move.out, "ptz: stop on channel 1 (command 47)")) << move.out;
  const ProgramRun preset = Dvrview({"ptz", "preset", "go", Device(*dvr_), "2"});
  ASSERT_EQ(preset.status, 0) << preset.out << preset.err;
  const std::string after = SerialHex(Admin(*dvr_, "/admin/serial"));
  // Also guards the substr below, which throws when its start lies past the end of the string.
  ASSERT_GT(after.size(), before.size());
  const std::string received = after.substr(before.size());
  // The P-D camera's frames: pan left at speed 0x20, stop, and "go to preset 2".
  EXPECT_EQ(received.find("07ff0100042020"), 0u) << received;
  EXPECT_TRUE(Contains(received, "07ff0100000000")) << received;
  EXPECT_TRUE(Contains(received, "07ff0100070002")) << received;
  // A channel without a PTZ camera refuses, with the reason.
  const ProgramRun plain = Dvrview({"ptz", "stop", Device(*dvr_), "--channel", "5"});
  EXPECT_EQ(plain.status, 1);
  EXPECT_TRUE(Contains(plain.err, "refused PTZ command 47 on channel 5")) << plain.err;
}

TEST_F(DvrviewProgramTest, PtzPresetsOfACameraAreSavedAndListed) {
  const ProgramRun save = Dvrview({"ptz", "preset", "save", Device(*camera_), "3", "--name", "Gate"});
  ASSERT_EQ(save.status, 0) << save.out << save.err;
  const ProgramRun list = Dvrview({"ptz", "preset", "list", Device(*camera_)});
  ASSERT_EQ(list.status, 0) << list.err;
  // The entry's number is left open, so the preset is recognised by its name and not by the 3 it
  // was saved under.
  EXPECT_TRUE(std::regex_search(list.out, std::regex("preset\\.[0-9]+\\.name: Gate\n"))) << list.out;
  EXPECT_TRUE(Contains(Admin(*camera_, "/admin/state"), "\"name\":\"Gate\""));
}

TEST_F(DvrviewProgramTest, RecordWritesFilesWithTheirIndexAndTheLogShowsThem) {
  TempFolder folder;
  // The database is made beforehand by a separate program, because record and log are both given
  // the path of an existing one.
  const FinishedProgram made = RunProgram({LedgerlyDbProgram(), "create", folder.Path(""), "DvrData.mdb"}, 15s);
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string database = folder.Path("DvrData.mdb");
  const ProgramRun record =
      Dvrview({"record", Device(*dvr_), "--seconds", "2", folder.Path("rec"), "--channels", "2", "--db", database});
  ASSERT_EQ(record.status, 0) << record.out << record.err;
  std::smatch match;
  // The iterators point into record.out, which has to outlive the search loop.
  std::string::const_iterator from = record.out.begin();
  std::vector<std::string> dataFiles;
  // The path group stops at the first comma, and the three groups are path, size in bytes and
  // length in milliseconds.
  const std::regex recorded("recorded: ([^,]*\\.qiv), ([0-9]+) bytes, from [0-9-]+ [0-9:]+, ([0-9]+) ms, MJPEG\n");
  while (std::regex_search(from, record.out.cend(), match, recorded)) {
    dataFiles.push_back(match[1].str());
    EXPECT_GT(std::stoul(match[2].str()), 10000u);
    // Half of the two seconds asked for is enough, which leaves room for the time a stream needs
    // to start.
    EXPECT_GE(std::stoi(match[3].str()), 1000);
    // The announced size must be the file's final size on disk, so nothing may be written after it
    // is reported.
    EXPECT_EQ(std::filesystem::file_size(match[1].str()), std::stoul(match[2].str()));
    // Continues behind this match. Without this step the loop would find the first recording again
    // and again.
    from = match.suffix().first;
  }
  // One data file for each of the two channels.
  ASSERT_EQ(dataFiles.size(), 2u) << record.out;
  EXPECT_TRUE(Contains(record.out, "  index 2: ")) << record.out;
  EXPECT_TRUE(Contains(record.out, "recording: session 2 stopped")) << record.out;

  const ProgramRun log = Dvrview({"log", "--db", database});
  ASSERT_EQ(log.status, 0) << log.err;
  EXPECT_TRUE(Contains(log.out, "LOG (4 rows):")) << log.out;  // two logins, two logouts
  EXPECT_TRUE(Contains(log.out, "RECORDLOG (2 rows):")) << log.out;
  for (const std::string& file : dataFiles) EXPECT_TRUE(Contains(log.out, file)) << log.out;
  // With --json each row is one line, so a limit of 1 shows as exactly one newline. The table name
  // is accepted in lower case.
  const ProgramRun one = Dvrview({"log", "--db", database, "recordlog", "--limit", "1", "--json"});
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 1) << one.out;
  EXPECT_TRUE(Contains(one.out, "\"table\":\"RECORDLOG\"")) << one.out;
  // Anything that is not the name of a log table is refused, even if it would make sense as SQL.
  const ProgramRun unknown = Dvrview({"log", "--db", database, "users; DROP TABLE LOG"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_TRUE(Contains(unknown.err, "no log table")) << unknown.err;
  const ProgramRun missing = Dvrview({"log", "--db", folder.Path("none.mdb")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(Contains(missing.err, "cannot open the log database")) << missing.err;
}

TEST_F(DvrviewProgramTest, APasswordCanComeFromAFileOrTheCommandLine) {
  TempFolder folder;
  const std::string file = folder.Path("password");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // dvrview reads it. The newline is not part of the password and must not spoil the login.
  std::ofstream(file) << kPassword << "\n";
  for (const std::vector<std::string>& source :
       {std::vector<std::string>{"--password-file", file}, std::vector<std::string>{"-p", kPassword}}) {
    std::vector<std::string> args = {"config", "get", Device(*dvr_), "general"};
    args.insert(args.end(), source.begin(), source.end());
    // Calls RunDvrview directly: Dvrview() would also put the password in the environment, and a
    // source that does not work could go unnoticed.
    const ProgramRun run = RunDvrview(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(Contains(run.out, kPassword));
  }
  const ProgramRun unreadable = RunDvrview({"config", "get", Device(*dvr_), "--password-file", folder.Path("none")});
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_TRUE(Contains(unreadable.err, "cannot read a password from")) << unreadable.err;
}

}  // namespace
}  // namespace dvrview::testing
