// The playback library's play states, driven through its exports, give the
// engine behaviour each names: the speed of every level both ways, measured
// as the recording's time shown per second of wall time on the numbered
// pictures the host is handed; pause, single steps, resume, stop and seek.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dvr/recording_media.h"
#include "dvr/rewindor.h"
#include "engine/tests/support/made_recordings.h"
#include "engine/tests/support/playback_host.h"

namespace dvrengine::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kIntervalMs = 40;

class RewindorControlTest : public ::testing::Test {
 protected:
  // The recording's time per wall time shown over a while, after the
  // command before it has taken hold.
  double MeasuredSpeed() {
    std::this_thread::sleep_for(150ms);
    const auto from = Clock::now();
    std::this_thread::sleep_for(650ms);
    const auto to = Clock::now();
    std::vector<HostPicture> shown;
    for (const HostPicture& p : host_.Pictures()) {
      if (p.at >= from && p.at <= to && p.number) shown.push_back(p);
    }
    if (shown.size() < 2) return 0;
    const double stampMs = (double(*shown.back().number) - double(*shown.front().number)) * kIntervalMs;
    return stampMs / std::chrono::duration<double, std::milli>(shown.back().at - shown.front().at).count();
  }
  std::optional<uint16_t> Last() {
    const std::vector<HostPicture> shown = host_.Pictures();
    return shown.empty() ? std::nullopt : shown.back().number;
  }
  // Exactly one picture comes after action, and nothing more for a while.
  std::optional<uint16_t> OnePictureAfter(const std::function<int()>& action) {
    const size_t before = host_.PictureCount();
    EXPECT_EQ(action(), 1);
    EXPECT_TRUE(host_.PumpUntil([&] { return host_.PictureCount() > before; }, 2s));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(host_.PictureCount(), before + 1);
    return Last();
  }
  bool Quiet(std::chrono::milliseconds time) {
    const size_t before = host_.PictureCount();
    std::this_thread::sleep_for(time);
    return host_.PictureCount() == before;
  }

  MadeRecordings made_;
  PlaybackHost host_;
};

TEST_F(RewindorControlTest, EveryPlayStateGivesTheMotionItNames) {
  // A minute at 25 a second: fast levels make it short.
  const int index = host_.Start({.files = {made_.Make({.pictures = 1500})}});
  ASSERT_NE(index, 0);
  ASSERT_EQ(PlaybackSetPos(index, 30), 1);
  EXPECT_NEAR(MeasuredSpeed(), 1.0, 0.15);
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE("fast forward level " + std::to_string(level));
    ASSERT_EQ(PlaybackFast(index), 1);
    EXPECT_NEAR(MeasuredSpeed(), double(1 << level), 0.15 * (1 << level));
  }
  for (int level = 0; level <= 4; ++level) {
    SCOPED_TRACE("fast backward level " + std::to_string(level));
    ASSERT_EQ(PlaybackRewind(index), 1);
    EXPECT_NEAR(MeasuredSpeed(), -double(1 << level), 0.15 * (1 << level));
  }
  uint8_t state = 0, previous = 0, speed = 0;
  PlaybackGetStatus(index, &state, &previous, &speed);
  EXPECT_EQ(state, REWINDOR_STATE_FAST_BACKWARD);
  EXPECT_EQ(speed, 4);

  // Paused nothing comes; while paused, fast forward and backward step one picture.
  ASSERT_EQ(PlaybackPause(index), 1);
  std::this_thread::sleep_for(250ms);
  ASSERT_TRUE(Quiet(300ms));
  const std::optional<uint16_t> paused = Last();
  ASSERT_TRUE(paused);
  EXPECT_EQ(OnePictureAfter([&] { return PlaybackFast(index); }), *paused + 1);
  EXPECT_EQ(OnePictureAfter([&] { return PlaybackFast(index); }), *paused + 2);
  EXPECT_EQ(OnePictureAfter([&] { return PlaybackRewind(index); }), *paused + 1);
  // Resumed, it runs on as before the pause: backward at the highest level.
  ASSERT_EQ(PlaybackPause(index), 1);
  EXPECT_NEAR(MeasuredSpeed(), -16.0, 2.4);
  ASSERT_EQ(PlaybackPlay(index), 1);
  EXPECT_NEAR(MeasuredSpeed(), 1.0, 0.15);

  // Stopped, it shows the first picture and waits; a seek shows its picture.
  EXPECT_EQ(OnePictureAfter([&] { return PlaybackStop(index, 0); }), 0);
  EXPECT_EQ(OnePictureAfter([&] { return PlaybackSetPos(index, 20); }), 20 * 25);
  ASSERT_TRUE(Quiet(200ms));
  PlaybackStop(index, 1);
  EXPECT_EQ(PlaybackGetFileName(index), nullptr);
}

TEST_F(RewindorControlTest, ARangePlaysOnlyWhatLiesBetweenItsStartAndItsEnd) {
  // Ten seconds from 14:03:07; the range is 14:03:09 to 14:03:12.
  const std::string file = made_.Make({.codec = DVR_MEDIA_CODEC_H264, .pictures = 250, .keyEvery = 25});
  SYSTEMTIME from = DefaultStart(), to = DefaultStart();
  from.wSecond = 9;
  to.wSecond = 12;
  const int index = host_.Start({.files = {file}, .timeRange = true, .rangeStart = from, .hasRangeEnd = true,
                                 .rangeEnd = to});
  ASSERT_NE(index, 0);
  ASSERT_EQ(PlaybackFast(index), 1);
  ASSERT_EQ(PlaybackFast(index), 1);
  ASSERT_TRUE(host_.PumpUntil([&] { return host_.Got(REWINDOR_MSG_SLOT, REWINDOR_SLOT_AT_END); }, 5s));
  const std::vector<HostPicture> shown = host_.Pictures();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front().number, 2 * 25);
  EXPECT_EQ(shown.back().number, 6 * 25 - 1);
  for (const HostPicture& picture : shown) EXPECT_TRUE(picture.number >= 50 && picture.number <= 149);
  // The frame info records name only seconds of the range.
  for (const PlayReport& report : host_.Reports()) {
    if (report.code != REWINDOR_PLAY_FRAME) continue;
    EXPECT_GE(report.info.timeStamp.wSecond, 9);
    EXPECT_LE(report.info.timeStamp.wSecond, 12);
    EXPECT_EQ(report.info.timeStamp.wMinute, 3);
  }
}

TEST_F(RewindorControlTest, TheEndOfAFileMovesOnToTheNextFileOfTheList) {
  std::vector<std::string> files;
  for (int k = 0; k < 3; ++k) files.push_back(made_.Make({.pictures = 50, .name = "part" + std::to_string(k)}));
  const int index = host_.Start({.files = files});
  ASSERT_NE(index, 0);
  ASSERT_EQ(PlaybackFast(index), 1);
  ASSERT_EQ(PlaybackFast(index), 1);  // four times as fast: still every picture of 25 a second
  ASSERT_TRUE(host_.PumpUntil([&] { return host_.Got(REWINDOR_MSG_SLOT, REWINDOR_SLOT_AT_END); }, 10s));
  EXPECT_EQ(host_.Count(REWINDOR_MSG_SLOT, REWINDOR_SLOT_MOVED), 2u);
  // Each file from its first picture on, in the list's order.
  std::vector<std::string> played;
  for (const PlayReport& report : host_.Reports()) {
    const std::string path = report.info.filePath;
    if (played.empty() || played.back() != path) played.push_back(path);
  }
  EXPECT_EQ(played, files);
  size_t starts = 0;
  for (const HostPicture& picture : host_.Pictures()) starts += picture.number == 0 ? 1 : 0;
  EXPECT_EQ(starts, 3u);
  EXPECT_EQ(host_.Pictures().back().number, 49);
}

}  // namespace
}  // namespace dvrengine::testing
