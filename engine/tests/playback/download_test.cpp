// Downloads from a device: the statuses in order with a growing percentage,
// files that are the device's byte for byte, the download shown while it
// arrives, and a full disk on either side or a recording the device does
// not have ending it with its status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "dvr/recording_media.h"
#include "engine/tests/support/engine_probe.h"
#include "engine/tests/support/file_bytes.h"
#include "engine/tests/support/made_recordings.h"
#include "engine/tests/support/sim_device.h"
#include "engine/tests/support/sim_recordings.h"

namespace dvrengine::testing {
namespace {

using namespace std::chrono_literals;

// Runs real downloads from a simulated device into a temporary folder and checks three results:
// the notices, the delivered frames and the files on disk. Start sends the request, the probe
// collects what the engine reports under this index, and WaitForStatus holds the test until a
// given status has come. Only then are the collected statuses and files compared, since the
// download goes on after Start has returned. Device faults such as a full disk or slow answers are
// switched on through the simulator's admin pages.
constexpr int kDownload = 17;

// Reads one value from a text of key=value lines, or returns an empty string if the key is
// missing. A key counts only at the start of a line, so "Path" does not match inside "File.Path".
// With "Status=normal\nDVR.Percent=40" and "DVR.Percent", the match is the newline at 13, the
// value starts at 26, and substr cuts the oversized length at the end of the text, giving "40".
std::string Value(const std::string& text, const std::string& key) {
  const size_t at = text.starts_with(key + "=") ? 0 : text.find("\n" + key + "=");
  if (at == std::string::npos) return {};
  const size_t start = text.find('=', at) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

class DownloadTest : public ::testing::Test {
 protected:
  // An empty name picks the device's first recording. A result of 1 means only that the download
  // was started: a recording the device does not have is reported later, as a status.
  int Start(const std::string& target, bool show = false, const std::string& name = {}) {
    const DvrEngineDownloadRequest request =
        MakeDownloadRequest(sim_, name.empty() ? FirstRecordingName(sim_) : name, target, show);
    return probe_.ops().startDownload(probe_.engine(), &request, sizeof request, 0, 0);
  }
  // The statuses of the download so far.
  std::vector<std::string> Statuses() {
    // Rebuilt from all notices kept so far, and any other notice type fails the test. A shown
    // download also gets DVR_ENGINE_FILE_END, so the tests that show one do not call this.
    std::vector<std::string> statuses;
    for (const DeliveredNotice& notice : probe_.Notices(kDownload)) {
      EXPECT_EQ(notice.type, DVR_ENGINE_DOWNLOAD_STATUS);
      statuses.push_back(notice.text);
    }
    return statuses;
  }
  // Searches every status kept so far, so one that came before the call counts too. A test that
  // downloads twice must call Forget in between.
  bool WaitForStatus(const std::string& status) {
    return probe_.WaitFor(
        [&] {
          for (const std::string& text : Statuses()) {
            if (Value(text, "Status") == status) return true;
          }
          return false;
        },
        10s);
  }
  std::string Target(const std::string& name) const { return folder_.Folder() + "/" + name; }

  // Members are destroyed in reverse order: the probe goes first, while the folder and the device
  // it worked with still exist.
  SimDevice sim_{{"--type", "40", "--size", "176x144", "--fps", "5"}};
  MadeRecordings folder_;  // for its folder
  EngineProbe probe_;
};

TEST_F(DownloadTest, StatusesComeInOrderAndTheFilesAreTheDevicesOwn) {
  const std::string name = FirstRecordingName(sim_);
  ASSERT_FALSE(name.empty());
  ASSERT_EQ(Start(Target("down.qiv"), false, name), 1);
  ASSERT_TRUE(WaitForStatus("download_end"));
  const std::vector<std::string> statuses = Statuses();
  ASSERT_GE(statuses.size(), 4u);
  EXPECT_EQ(Value(statuses.front(), "Status"), "download_first");
  EXPECT_EQ(Value(statuses.front(), "File.Path"), Target("down.qiv"));
  EXPECT_EQ(Value(statuses.front(), "Download.TotalTime"), "0/0/0 0:0:9");  // two parts of 5 s, 5 pictures a second
  EXPECT_EQ(Value(statuses.back(), "Status"), "download_end");
  // Starting at -1 lets a first report of 0 percent pass the strictly-greater check below.
  int percent = -1, switches = 0;
  // Leaves out the first and last statuses, which are checked above; between them only progress
  // and the file switch may come.
  for (size_t k = 1; k + 1 < statuses.size(); ++k) {
    const std::string status = Value(statuses[k], "Status");
    if (status == "download_switch_file") {
      ++switches;
      EXPECT_EQ(Value(statuses[k], "File.Path"), Target("down_1.qiv"));
      continue;
    }
    ASSERT_EQ(status, "normal") << statuses[k];
    const int now = std::stoi(Value(statuses[k], "DVR.Percent"));
    EXPECT_GT(now, percent);
    // Not reset at the file switch, so the percentage has to grow over the whole recording, not
    // per part.
    percent = now;
  }
  EXPECT_EQ(switches, 1);
  EXPECT_EQ(percent, 100);

  const std::string recording = "/stream/recording?name=" + name;
  // Pairs each local file with the device page it must equal; the second part and its index carry
  // "_1" before the extension.
  for (const auto& [file, url] : {std::pair{"down.qiv", "&part=0"}, {"down_1.qiv", "&part=1"},
                                  {"down.idx", "&part=0&index=1"}, {"down_1.idx", "&part=1&index=1"}}) {
    const std::string device = sim_.Page(recording + url);
    const std::vector<uint8_t> local = ReadBytes(Target(file));
    ASSERT_FALSE(device.empty());
    EXPECT_EQ(std::string(local.begin(), local.end()), device) << file;
  }
  const std::vector<uint8_t> group = ReadBytes(Target("down.grp"));
  // Has to stop the test on a wrong size, because the next line reads the bytes as a header.
  ASSERT_EQ(group.size(), sizeof(DvrGroupHeader));
  EXPECT_EQ(reinterpret_cast<const DvrGroupHeader*>(group.data())->partCount, 2);
}

TEST_F(DownloadTest, AShownDownloadPlaysItsPartsAsTheyArrive) {
  ASSERT_EQ(Start(Target("shown.qiv"), true), 1);
  ASSERT_EQ(probe_.ops().downloadPlayControl(probe_.engine(), 0, 0, 4, 0), 1);
  ASSERT_TRUE(probe_.WaitForNotice(kDownload, DVR_ENGINE_FILE_END, 10s));
  const std::vector<DeliveredFrame> frames = probe_.Frames(kDownload);
  ASSERT_GE(frames.size(), 4u);
  EXPECT_EQ(frames.front().fileNumber, 0);
  EXPECT_EQ(frames.front().fileName, Target("shown.qiv"));
  EXPECT_EQ(frames.back().fileNumber, 1);
  EXPECT_EQ(frames.back().fileName, Target("shown_1.qiv"));
  EXPECT_EQ(frames.back().width, 176);
  EXPECT_EQ(frames.back().progress, 100);
  // Also holds across the change of part: the second file's times continue the first's instead of
  // starting again.
  for (size_t k = 1; k < frames.size(); ++k) EXPECT_GT(frames[k].timeMs, frames[k - 1].timeMs);
  DvrEnginePlayerStats stats{};
  ASSERT_EQ(DvrPlaybackEngineGetPlayerStats(probe_.engine(), kDownload, &stats), 1);
  EXPECT_EQ(stats.picturesDelivered, frames.size());
}

TEST_F(DownloadTest, AFullDiskOnTheDeviceEndsTheDownloadAtItsNextFile) {
  // Fetched before the disk is reported full, to have the device's normal answer for comparison.
  const std::string firstPart = sim_.Page("/stream/recording?name=" + FirstRecordingName(sim_) + "&part=0");
  // Full from the moment the first part's header is written.
  probe_.OnEveryNotice([&](long, long, const std::string& text) {
    if (Value(text, "Status") == "download_first") sim_.AdminPost("/admin/disk-full?on=1");
  });
  ASSERT_EQ(Start(Target("full.qiv")), 1);
  ASSERT_TRUE(WaitForStatus("hdd_no_size"));
  // hdd_no_size has to be the last word: a late download_end would break the silence.
  EXPECT_TRUE(probe_.StaysQuiet(kDownload, 200ms));
  const std::vector<std::string> statuses = Statuses();
  EXPECT_EQ(Value(statuses.front(), "Status"), "download_first");
  EXPECT_EQ(Value(statuses.back(), "Reason"), "the device's disk is full");
  for (const std::string& text : statuses) EXPECT_NE(Value(text, "Status"), "download_end");
  // The part that came is whole; the index the device refused left no file.
  const std::vector<uint8_t> local = ReadBytes(Target("full.qiv"));
  EXPECT_EQ(std::string(local.begin(), local.end()), firstPart);
  EXPECT_FALSE(std::filesystem::exists(Target("full.idx")));
}

TEST_F(DownloadTest, AFullLocalDiskEndsTheDownloadWithItsStatus) {
  // Writes to /dev/full fail as a full disk does: the first part here, the
  // second part there.
  for (const char* target : {"first.qiv", "second_1.qiv"}) {
    ASSERT_EQ(::symlink("/dev/full", Target(target).c_str()), 0);
  }
  for (const char* target : {"first.qiv", "second.qiv"}) {
    SCOPED_TRACE(target);
    // Without this the second round would find the first round's hdd_no_size and not wait for its
    // own.
    probe_.Forget(kDownload);
    ASSERT_EQ(Start(Target(target)), 1);
    ASSERT_TRUE(WaitForStatus("hdd_no_size"));
    EXPECT_EQ(Value(Statuses().back(), "Reason"), "the local disk is full");
    for (const std::string& text : Statuses()) {
      EXPECT_NE(Value(text, "Status"), "download_end");
      // In the second round the first part succeeds, yet a second file that cannot be written must
      // not be announced.
      EXPECT_NE(Value(text, "Status"), "download_switch_file");
    }
  }
  EXPECT_EQ(Value(Statuses().front(), "Status"), "download_first");  // the second one's first part came
}

TEST_F(DownloadTest, WhatCannotBeDownloadedIsRefusedOrEndsWithoutData) {
  EXPECT_EQ(Start(folder_.Folder() + "/no/such/folder/x.qiv"), 0);
  DvrEngineDownloadRequest unterminated = MakeDownloadRequest(sim_, "CH01_0001", Target("x.qiv"));
  // Fills the whole array, leaving no terminating zero; the request must be refused at the start.
  std::memset(unterminated.recordingName, 'A', sizeof unterminated.recordingName);
  EXPECT_EQ(probe_.ops().startDownload(probe_.engine(), &unterminated, sizeof unterminated, 0, 0), 0);
  EXPECT_EQ(probe_.ops().startDownload(probe_.engine(), &unterminated, 431, 0, 0), 0);
  // A name is one query value: "&" in it adds no item (unencoded, this one
  // would fetch CH01_0001).
  ASSERT_EQ(Start(Target("missing.qiv"), false, "CH01_0001&x=1"), 1);
  ASSERT_TRUE(WaitForStatus("no_record_data"));
  // A single status means that download_first never came, which fits the absent target file.
  EXPECT_EQ(Statuses().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(Target("missing.qiv")));
}

TEST_F(DownloadTest, StopEndsADownloadThatWaitsOnTheDevice) {
  // Looked up before the delay is set, so that Start does not have to do it under the delay.
  const std::string name = FirstRecordingName(sim_);
  sim_.AdminPost("/admin/delay?ms=1500");
  ASSERT_EQ(Start(Target("slow.qiv"), true, name), 1);
  // Puts the stop well inside the 1500 ms the device takes to answer.
  std::this_thread::sleep_for(100ms);
  const auto before = std::chrono::steady_clock::now();
  ASSERT_EQ(probe_.ops().stopDownload(probe_.engine()), 1);
  // The limit leaves room for one delayed answer of 1.5 s, but not for two in a row.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
  EXPECT_TRUE(probe_.StaysQuiet(kDownload, 200ms));
  // Once stopped, there is no download left to control, so the call returns 0.
  EXPECT_EQ(probe_.ops().downloadPlayControl(probe_.engine(), 0, 0, 0, 0), 0);
}

}  // namespace
}  // namespace dvrengine::testing
