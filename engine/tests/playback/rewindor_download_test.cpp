// A download through the playback library's exports, from dvrsim: its
// messages in order, the download shown in its slot while it arrives, a
// group file and parts that play back whole, a damaged part marked in its
// download log row, and a full disk on the device reported to the host.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "dvr/engine.h"
#include "dvr/recording_media.h"
#include "dvr/rewindor.h"
#include "engine/src/media/recording_reader.h"
#include "engine/tests/support/file_bytes.h"
#include "engine/tests/support/log_database.h"
#include "engine/tests/support/made_recordings.h"
#include "engine/tests/support/playback_host.h"
#include "engine/tests/support/sim_device.h"
#include "engine/tests/support/sim_recordings.h"

namespace dvrengine::testing {
namespace {

using namespace std::chrono_literals;

static_assert(sizeof(DvrEngineDownloadRequest) == sizeof(RewindorDownloadRequest));

constexpr int kDownload = REWINDOR_DOWNLOAD_INDEX;

std::vector<FrameEntry> PicturesOf(const std::string& path) {
  std::unique_ptr<FileSource> source = FileSource::Open(path);
  std::vector<FrameEntry> frames, pictures;
  if (source) ScanFrames(*source, DVR_RECORDING_HEADER_SIZE, frames, 100000);
  for (const FrameEntry& frame : frames) {
    if (frame.kind == DVR_MEDIA_KIND_VIDEO) pictures.push_back(frame);
  }
  return pictures;
}

class RewindorDownloadTest : public ::testing::Test {
 protected:
  int Download(const std::string& target, bool show) {
    const DvrEngineDownloadRequest request = MakeDownloadRequest(sim_, FirstRecordingName(sim_), target, show);
    RewindorDownloadRequest forLibrary{};
    std::memcpy(&forLibrary, &request, sizeof forLibrary);
    return PlaybackDLStart(nullptr, &forLibrary, 0, 0);
  }
  // The statuses of the download messages, in the order they came.
  std::vector<int> StatusCodes() {
    std::vector<int> codes;
    for (const HostMessage& m : host_.Messages()) {
      if (m.id == REWINDOR_MSG_DOWNLOAD_STATUS) codes.push_back(m.status.status);
    }
    return codes;
  }
  std::string Target(const std::string& name) const { return made_.Folder() + "/" + name; }

  SimDevice sim_{{"--type", "40", "--size", "176x144", "--fps", "5"}};
  MadeRecordings made_;  // for its folder
  LogDatabase db_{made_.Folder()};
  PlaybackHost host_{db_.module()};
};

TEST_F(RewindorDownloadTest, ADownloadIsShownWhileItArrivesAndPlaysBackWhole) {
  ASSERT_EQ(Download(Target("down.qiv"), true), 1);
  for (int level = 1; level <= 4; ++level) ASSERT_EQ(PlaybackFast(kDownload), 1);
  // The download's end, and pictures of it shown in its slot.
  ASSERT_TRUE(host_.PumpUntil(
      [&] {
        const std::vector<int> codes = StatusCodes();
        return !codes.empty() && codes.back() == 6 && host_.PictureCount() >= 4;
      },
      10s));
  std::vector<std::pair<int, std::string>> copies;  // the records the host owns
  for (const HostMessage& m : host_.Messages()) {
    if (m.id == REWINDOR_MSG_DOWNLOAD_STATUS && REWINDOR_DOWNLOAD_COPY(m.status.status)) {
      copies.emplace_back(m.status.status, m.status.filePath);
    }
  }
  EXPECT_EQ(copies, (std::vector<std::pair<int, std::string>>{{4, Target("down.qiv")}, {5, Target("down_1.qiv")}}));
  EXPECT_EQ(StatusCodes().front(), 4);
  DvrDownloadStatus info{};
  ASSERT_EQ(PlaybackGetDownloadInfo(&info), 1);
  EXPECT_EQ(info.status, 6);
  EXPECT_EQ(info.devicePercent, 100);
  EXPECT_EQ(info.totalTime.wSecond, 9);
  const std::vector<HostPicture> shown = host_.Pictures();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front().caption, "Download");
  EXPECT_EQ(shown.front().width, 176);
  EXPECT_EQ(PlaybackIsFileInDL(Target("down").c_str()), 1);
  PlaybackStop(kDownload, 1);

  // The group file names the two parts; they play one after the other, every picture.
  const std::vector<uint8_t> group = ReadBytes(Target("down.grp"));
  ASSERT_EQ(group.size(), sizeof(DvrGroupHeader));
  ASSERT_EQ(reinterpret_cast<const DvrGroupHeader*>(group.data())->partCount, 2);
  const std::vector<std::string> parts = {Target("down.qiv"), Target("down_1.qiv")};
  const size_t pictures = PicturesOf(parts[0]).size() + PicturesOf(parts[1]).size();
  ASSERT_EQ(pictures, 50u);  // ten seconds of 5 a second
  host_.Forget();
  const int32_t logId = db_.AddDownload(parts[0]);
  const int index = host_.Start({.files = parts, .kind = 2, .logId = logId});
  ASSERT_NE(index, 0);
  // At normal speed, where a late picture is still shown: above it the pace
  // leaves late pictures out, and a busy machine would make the count vary.
  ASSERT_TRUE(host_.PumpUntil([&] { return host_.Got(REWINDOR_MSG_SLOT, REWINDOR_SLOT_AT_END); }, 20s));
  EXPECT_EQ(host_.Count(REWINDOR_MSG_SLOT, REWINDOR_SLOT_MOVED), 1u);
  EXPECT_EQ(host_.PictureCount(), pictures);
  PlaybackStop(index, 1);

  // A damaged part is marked in the download's own log row.
  std::vector<uint8_t> damaged = ReadBytes(parts[1]);
  const FrameEntry third = PicturesOf(parts[1])[2];
  damaged[third.offset + DVR_MEDIA_FRAME_HEADER_SIZE + 10] ^= 0xFF;
  WriteBytes(parts[1], damaged);
  host_.Forget();
  const int again = host_.Start({.files = parts, .kind = 2, .logId = logId});
  ASSERT_NE(again, 0);
  ASSERT_EQ(PlaybackFast(again), 1);
  ASSERT_EQ(PlaybackFast(again), 1);
  ASSERT_TRUE(host_.PumpUntil([&] { return host_.Got(REWINDOR_MSG_SLOT, REWINDOR_SLOT_RELEASED); }, 10s));
  const auto rows = db_.Rows("downloadlog", "ErrorFile", "Error");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], std::make_pair(parts[1], 1));
}

TEST_F(RewindorDownloadTest, AFullDiskOnTheDeviceIsReportedToTheHost) {
  sim_.AdminPost("/admin/disk-full?on=1");
  ASSERT_EQ(Download(Target("full.qiv"), false), 1);
  ASSERT_TRUE(host_.PumpUntil([&] { return host_.Got(REWINDOR_MSG_DISK_FULL, kDownload); }, 5s));
  EXPECT_TRUE(StatusCodes().empty());
}

}  // namespace
}  // namespace dvrengine::testing
