// The main job end to end, shortened: dvrview demo starts its simulator,
// goes through every step and exits 0 with a summary in which every step
// succeeded, leaving the snapshots it announced.
#include <gtest/gtest.h>

#include <regex>

#include "common/testing/temp_folder.h"
#include "host/src/image/png_file.h"
#include "host/tests/support/dvrview_program.h"

namespace dvrview::testing {
namespace {

using dvr::testing::TempFolder;
using namespace std::chrono_literals;

TEST(DvrviewDemoTest, EveryStepSucceedsAndTheSnapshotsAreThere) {
  TempFolder folder;
  const ProgramRun run = RunDvrview({"demo", "--folder", folder.Path("demo"), "--seconds", "1", "--record-seconds", "1"}, {}, 60s);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("demo: every step succeeded"), std::string::npos) << run.out;
  for (const char* step : {"simulator", "log database", "libraries", "login", "live pictures", "snapshots", "event",
                           "configuration", "setting", "ptz", "recording", "reconnection", "log rows"}) {
    EXPECT_TRUE(std::regex_search(run.out, std::regex("\n  ok +" + std::string(step) + " "))) << step << "\n" << run.out;
  }
  EXPECT_EQ(run.out.find("FAILED"), std::string::npos);
  const std::regex snapshot("snapshot: ([^\n]+)\n");
  size_t snapshots = 0;
  for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), snapshot); it != std::sregex_iterator(); ++it) {
    ++snapshots;
    EXPECT_TRUE(ReadPng((*it)[1].str())) << (*it)[1].str();
  }
  EXPECT_EQ(snapshots, 5u);  // four sessions and the contact sheet
  // Pan left at speed 0x20 is the first frame the DVR passed to its PTZ camera.
  EXPECT_NE(run.out.find("frame by frame:\n  07 ff 01 00 04 20 20 45 20 23\n"), std::string::npos) << run.out;
  EXPECT_TRUE(std::regex_search(run.out, std::regex("reconnection: session 4 lost, first attempt after [0-9]+ ms, back after")));
  EXPECT_NE(run.out.find("simulator stopped (exit status 0)"), std::string::npos);
}

}  // namespace
}  // namespace dvrview::testing
