// dvrview play and dvrview download as a person or a script runs them,
// against a simulated DVR the test starts: downloads from its search list
// with their progress, the files and the download log row they leave, a full
// disk; play lists driven by commands on standard input, checked on what the
// player reports of the pictures it shows.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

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

const std::string kDevicePasswordEnv = std::string("DVRVIEW_PASSWORD=") + kPassword;

// The JSON lines of one type, in order.
std::vector<std::string> LinesOfType(const std::string& out, const std::string& type) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("{\"type\":\"" + type + "\"")) lines.push_back(line);
  }
  return lines;
}

// The first number or text value of key in a JSON line.
int64_t NumberIn(const std::string& line, const std::string& key) {
  std::smatch match;
  if (!std::regex_search(line, match, std::regex("\"" + key + "\":(-?[0-9]+)"))) {
    ADD_FAILURE() << "no " << key << " in " << line;
    return 0;
  }
  return std::stoll(match[1].str());
}
std::string TextIn(const std::string& line, const std::string& key) {
  std::smatch match;
  return std::regex_search(line, match, std::regex("\"" + key + "\":\"([^\"]*)\"")) ? match[1].str() : "";
}

class PlaybackProgramTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dvr_ = new SimProcess({"--type", "40", "--size", "176x144", "--fps", "10"});
    downloads_ = new TempFolder;
    // The recording the play tests play: two parts of five seconds, ten pictures a second.
    const ProgramRun run = Dvrview({"download", Device(), downloads_->Path("down"), "--name", "CH01_0001"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
  }
  static void TearDownTestSuite() {
    delete downloads_;
    delete dvr_;
  }

  static std::string Device() { return "127.0.0.1:" + std::to_string(dvr_->port()); }
  static std::string Part(int k) {
    return downloads_->Path(k == 0 ? "down/CH01_0001.qiv" : "down/CH01_0001_" + std::to_string(k) + ".qiv");
  }

  // dvrview with the simulator's password in the environment; the password
  // never appears in what it prints.
  static ProgramRun Dvrview(const std::vector<std::string>& args, const std::string* input = nullptr) {
    ProgramRun run = input != nullptr ? RunDvrviewWithInput(args, *input, {kDevicePasswordEnv}, 60s)
                                      : RunDvrview(args, {kDevicePasswordEnv}, 60s);
    EXPECT_EQ(run.out.find(kPassword), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find(kPassword), std::string::npos) << run.err;
    return run;
  }
  static ProgramRun Play(const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> all = {"--json", "play"};
    all.insert(all.end(), args.begin(), args.end());
    return Dvrview(all, &input);
  }

  static SimProcess* dvr_;
  static TempFolder* downloads_;
};

SimProcess* PlaybackProgramTest::dvr_ = nullptr;
TempFolder* PlaybackProgramTest::downloads_ = nullptr;

TEST_F(PlaybackProgramTest, ADownloadShowsItsProgressToAHundredAndLeavesItsFilesAndLogRow) {
  TempFolder folder;
  const FinishedProgram made = RunProgram({LedgerlyDbProgram(), "create", folder.Path(""), "DvrData.mdb"}, 15s);
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string database = folder.Path("DvrData.mdb");
  const ProgramRun run = Dvrview({"--json", "download", Device(), folder.Path("down"), "--db", database});
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  // The search list names both recordings; the first is downloaded.
  const std::vector<std::string> listed = LinesOfType(run.out, "listed-recording");
  ASSERT_EQ(listed.size(), 2u) << run.out;
  EXPECT_EQ(TextIn(listed[0], "name"), "CH01_0001");
  EXPECT_EQ(TextIn(listed[1], "name"), "CH02_0002");
  std::vector<int64_t> percents;
  for (const std::string& line : LinesOfType(run.out, "download-progress")) percents.push_back(NumberIn(line, "percent"));
  ASSERT_FALSE(percents.empty()) << run.out;
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << run.out;
  EXPECT_EQ(percents.back(), 100);
  const std::vector<std::string> end = LinesOfType(run.out, "download-end");
  ASSERT_EQ(end.size(), 1u) << run.out;
  EXPECT_EQ(NumberIn(end[0], "parts"), 2);
  EXPECT_EQ(NumberIn(end[0], "logId"), 1);

  // Exactly the recording's files, each listed at the end.
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path("down"))) {
    files.insert(entry.path().filename().string());
    EXPECT_GT(entry.file_size(), 0u) << entry.path();
    EXPECT_TRUE(Contains(run.out, "\"path\":\"" + entry.path().string() + "\"")) << entry.path();
  }
  EXPECT_EQ(files, (std::set<std::string>{"CH01_0001.qiv", "CH01_0001.idx", "CH01_0001_1.qiv", "CH01_0001_1.idx",
                                          "CH01_0001.grp"}));
  const ProgramRun log = Dvrview({"log", "--db", database, "downloadlog"});
  ASSERT_EQ(log.status, 0) << log.err;
  EXPECT_TRUE(Contains(log.out, "downloadlog (1 row):")) << log.out;
  EXPECT_TRUE(Contains(log.out, folder.Path("down/CH01_0001.qiv"))) << log.out;
}

TEST_F(PlaybackProgramTest, TheRecordingIsChosenByNameOrChannel) {
  struct Case {
    std::vector<std::string> choice;
    int status;
    const char* file;      // the data file written, or nullptr for none
    const char* mentions;  // in the output or the reason
  } cases[] = {
      {{"--name", "CH02_0002"}, 0, "CH02_0002.qiv", "download: CH02_0002 (channel 2"},
      {{"--channel", "2"}, 0, "CH02_0002.qiv", "download: CH02_0002 (channel 2"},
      {{"--name", "CH09_0009"}, 1, nullptr, "the device lists no recording \"CH09_0009\""},
      {{"--list"}, 0, nullptr, "  CH02_0002  channel 2  "},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    std::vector<std::string> args = {"download", Device(), folder.Path("down")};
    args.insert(args.end(), c.choice.begin(), c.choice.end());
    const ProgramRun run = Dvrview(args);
    EXPECT_EQ(run.status, c.status) << c.choice[0] << run.out << run.err;
    EXPECT_TRUE(Contains(run.out + run.err, c.mentions)) << c.choice[0] << run.out << run.err;
    std::error_code error;
    const bool anyFile = std::filesystem::directory_iterator(folder.Path("down"), error) !=
                         std::filesystem::directory_iterator();
    if (c.file != nullptr) {
      EXPECT_TRUE(std::filesystem::exists(folder.Path("down/" + std::string(c.file)))) << c.choice[0];
    } else {
      EXPECT_FALSE(anyFile) << c.choice[0];
    }
  }
}

TEST_F(PlaybackProgramTest, AFullDiskOnTheDeviceEndsTheDownloadWithItsReason) {
  auto disk = [&](int on) { dvr_->AdminClient()->Post("/admin/disk-full?on=" + std::to_string(on), "", "text/plain"); };
  disk(1);
  TempFolder folder;
  const ProgramRun run = Dvrview({"download", Device(), folder.Path("down"), "--name", "CH02_0002"});
  disk(0);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(Contains(run.err, "dvrview: the download of CH02_0002 failed: the disk is full")) << run.err;
  EXPECT_FALSE(Contains(run.out, "download-end")) << run.out;
}

TEST_F(PlaybackProgramTest, PlayFollowsCommandsFromStandardInput) {
  TempFolder shots;
  const std::string script =
      "wait 0.5\nstatus\nsnapshot\n"               // playing
      "pause\nwait 0.4\nstatus\nwait 0.4\nstatus\n"  // paused: nothing moves
      "step\nwait 0.4\nstatus\n"                   // one picture on
      "back\nwait 0.4\nstatus\n"                   // and back again
      "fast\nfast\nstatus\nwait 0.3\nstatus\n"     // 2x, then 4x forward
      "reverse\nreverse\nwait 0.2\nstatus\nwait 0.3\nstatus\n"  // 1x, then 2x backward
      "next\nwait 0.3\nstatus\n"
      "previous\nwait 0.3\nstatus\n"
      "pause\nseek 3\nwait 0.3\nstatus\n"
      "quit\n";
  const ProgramRun run = Play({Part(0), Part(1), "--snapshot", shots.Path("")}, script);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::vector<std::string> status = LinesOfType(run.out, "play-status");
  ASSERT_EQ(status.size(), 13u) << run.out;  // twelve asked for, and the last at the end
  const std::vector<std::string> commands = LinesOfType(run.out, "play-command");
  for (const std::string& command : commands) EXPECT_TRUE(Contains(command, "\"accepted\":true")) << command;

  EXPECT_EQ(TextIn(status[0], "state"), "playing");
  EXPECT_EQ(NumberIn(status[0], "speed"), 1);
  EXPECT_EQ(TextIn(status[0], "file"), Part(0));
  // Paused, the picture holds; a step shows exactly one more, back the one before.
  EXPECT_EQ(TextIn(status[1], "state"), "paused");
  EXPECT_EQ(NumberIn(status[2], "picture"), NumberIn(status[1], "picture"));
  EXPECT_EQ(NumberIn(status[2], "pictures"), NumberIn(status[1], "pictures"));
  EXPECT_EQ(NumberIn(status[3], "picture"), NumberIn(status[1], "picture") + 1);
  EXPECT_EQ(NumberIn(status[3], "pictures"), NumberIn(status[1], "pictures") + 1);
  EXPECT_EQ(NumberIn(status[4], "picture"), NumberIn(status[1], "picture"));
  EXPECT_EQ(NumberIn(status[4], "pictures"), NumberIn(status[1], "pictures") + 2);
  // The fast levels, each as the command left it; forward the stamps grow, backward they fall.
  std::vector<int64_t> speeds;
  for (const std::string& command : commands) {
    if (TextIn(command, "command") == "fast" || TextIn(command, "command") == "reverse") speeds.push_back(NumberIn(command, "speed"));
  }
  EXPECT_EQ(speeds, (std::vector<int64_t>{2, 4, -1, -2}));
  EXPECT_GT(NumberIn(status[6], "fileStampMs"), NumberIn(status[5], "fileStampMs"));
  EXPECT_EQ(NumberIn(status[7], "speed"), -2);
  EXPECT_LT(NumberIn(status[8], "fileStampMs"), NumberIn(status[7], "fileStampMs"));
  // Next and previous file.
  EXPECT_EQ(TextIn(status[9], "file"), Part(1));
  EXPECT_EQ(NumberIn(status[9], "entry"), 1);
  EXPECT_EQ(TextIn(status[10], "file"), Part(0));
  // A seek while paused shows the picture at three seconds at once.
  EXPECT_EQ(TextIn(status[11], "state"), "paused");
  EXPECT_GE(NumberIn(status[11], "fileStampMs"), 3000);
  EXPECT_LT(NumberIn(status[11], "fileStampMs"), 3200);

  // The snapshot is a played-back picture of the recording's size.
  const std::optional<Picture> picture = ReadPng(shots.Path("playback-1.png"));
  ASSERT_TRUE(picture) << run.out;
  EXPECT_EQ(picture->width, 176);
  EXPECT_EQ(picture->height, 144);
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 2 < picture->rgb.size(); i += 3) {
    colours.insert(uint32_t(picture->rgb[i] >> 4) << 8 | uint32_t(picture->rgb[i + 1] >> 4) << 4 | (picture->rgb[i + 2] >> 4));
  }
  EXPECT_GE(colours.size(), 8u);
}

TEST_F(PlaybackProgramTest, APlayListSkipsWhatCannotPlayAndEndsWhenNothingCanMoveIt) {
  TempFolder folder;
  const std::string garbage = folder.Path("garbage.qiv");
  std::ofstream(garbage) << std::string(300, 'x');
  const std::string missing = folder.Path("missing.qiv");
  struct Case {
    std::vector<std::string> files;
    std::string input;
    int status;
    std::string mentions;  // in the output or the reason
  } cases[] = {
      {{missing, garbage, Part(1)}, "wait 0.3\nquit\n", 0, "play: cannot play " + garbage + " (skipped)"},
      {{garbage}, "quit\n", 1, "dvrview: no file of the list plays: " + garbage + " cannot be played"},
      {{missing}, "quit\n", 1, "dvrview: no file of the list plays (none exists)"},
      // The input ends with the slot paused: nothing can move it any more.
      {{Part(0)}, "wait 0.2\npause\n", 0, "\"state\":\"paused\""},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Play(c.files, c.input);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out + run.err, c.mentions)) << c.mentions << "\n" << run.out << run.err;
    EXPECT_LT(run.seconds, 5.0) << run.out;
  }
}

}  // namespace
}  // namespace dvrview::testing
