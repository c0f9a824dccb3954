// What each play control command does to the pictures a player delivers:
// pause stops them, a step delivers exactly one, backward delivers them in
// reverse (H.264 decoded from its key frames), a seek shows its picture at
// once, and fast speeds leave pictures out instead of falling behind.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dvr/recording_media.h"
#include "engine/tests/support/engine_probe.h"
#include "engine/tests/support/made_recordings.h"

namespace dvrengine::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kPause[] = {1, 255, 255};

class PlayerMotionTest : public ::testing::TestWithParam<uint8_t> {
 protected:
  // 25 pictures a second, H.264 with a key frame every 10 pictures.
  std::string Recording(int pictures = 200) {
    return made_.Make({.codec = GetParam(), .pictures = pictures, .keyEvery = 10});
  }
  uint16_t LastNumber() {
    const std::vector<DeliveredFrame> frames = probe_.Frames(1);
    return frames.empty() || !frames.back().number ? 0xFFFF : *frames.back().number;
  }
  void Pause() {
    ASSERT_EQ(probe_.Control(1, kPause[0], kPause[1], kPause[2]), 1);
    ASSERT_TRUE(probe_.StaysQuiet(1, 150ms));
  }

  MadeRecordings made_;
  EngineProbe probe_;
};

TEST_P(PlayerMotionTest, PauseStopsAndEachStepDeliversExactlyOnePicture) {
  ASSERT_EQ(probe_.Open(1, Recording()), 1);
  ASSERT_TRUE(probe_.WaitFor([&] { return probe_.FrameCount(1) >= 30; }, 5s));
  Pause();
  ASSERT_TRUE(probe_.StaysQuiet(1, 300ms)) << "pictures came while paused";
  const uint16_t paused = LastNumber();
  const struct {
    int direction;
    int moved;
  } steps[] = {{0, 1}, {0, 2}, {1, 1}, {1, 0}, {1, -1}, {0, 0}};
  for (const auto& step : steps) {
    const size_t before = probe_.FrameCount(1);
    ASSERT_EQ(probe_.Control(1, 2, step.direction, 255), 1);
    ASSERT_TRUE(probe_.WaitFor([&] { return probe_.FrameCount(1) > before; }, 2s));
    EXPECT_TRUE(probe_.StaysQuiet(1, 200ms));
    EXPECT_EQ(probe_.FrameCount(1), before + 1);
    EXPECT_EQ(LastNumber(), paused + step.moved);
  }
  // Resumed, it plays on from where the steps left it.
  ASSERT_EQ(probe_.Control(1, 255, 255, 255), 1);
  ASSERT_TRUE(probe_.WaitFor([&] { return LastNumber() >= paused + 5; }, 2s));
}

TEST_P(PlayerMotionTest, BackwardDeliversEveryPictureInReverseDownToTheStart) {
  ASSERT_EQ(probe_.Open(1, Recording(55), {.backward = true}), 1);
  ASSERT_TRUE(probe_.WaitForNotice(1, DVR_ENGINE_FILE_START, 5s));
  const std::vector<DeliveredFrame> frames = probe_.Frames(1);
  ASSERT_EQ(frames.size(), 55u);
  for (size_t k = 0; k < frames.size(); ++k) ASSERT_EQ(frames[k].number, 54 - k) << "picture " << k;
  EXPECT_EQ(frames.back().extra[3], -1);
  // Going backward through H.264 decodes each group of pictures about once.
  DvrEnginePlayerStats stats{};
  ASSERT_EQ(DvrPlaybackEngineGetPlayerStats(probe_.engine(), 1, &stats), 1);
  EXPECT_LT(stats.picturesDecoded, 2 * frames.size());
}

TEST_P(PlayerMotionTest, ASeekShowsItsPictureAtOnceEvenWhilePaused) {
  ASSERT_EQ(probe_.Open(1, Recording()), 1);
  ASSERT_TRUE(probe_.WaitFor([&] { return probe_.FrameCount(1) >= 5; }, 5s));
  Pause();
  const size_t before = probe_.FrameCount(1);
  ASSERT_EQ(probe_.ops().adjust(probe_.engine(), 1, DVR_ADJUST_POSITION, 6, 0, 0), 1);
  ASSERT_TRUE(probe_.WaitFor([&] { return probe_.FrameCount(1) > before; }, 2s));
  EXPECT_TRUE(probe_.StaysQuiet(1, 200ms));
  EXPECT_EQ(LastNumber(), 150);  // 6 seconds at 25 a second
  EXPECT_EQ(probe_.Frames(1).back().positionSeconds, 6u);
  // Beyond the end: the last picture.
  ASSERT_EQ(probe_.ops().adjust(probe_.engine(), 1, DVR_ADJUST_POSITION, 3600, 0, 0), 1);
  ASSERT_TRUE(probe_.WaitFor([&] { return LastNumber() == 199; }, 2s));
}

TEST_P(PlayerMotionTest, FastSpeedsKeepThePaceByLeavingPicturesOut) {
  ASSERT_EQ(probe_.Open(1, Recording(), {.level = 3}), 1);
  ASSERT_TRUE(probe_.WaitForNotice(1, DVR_ENGINE_FILE_END, 5s));
  const std::vector<DeliveredFrame> frames = probe_.Frames(1);
  ASSERT_GE(frames.size(), 2u);
  const double wallMs = std::chrono::duration<double, std::milli>(frames.back().at - frames.front().at).count();
  const double stampMs = double(frames.back().timeMs - frames.front().timeMs);
  EXPECT_NEAR(stampMs / wallMs, 8.0, 1.0);
  // At most 25 pictures a second of wall time.
  EXPECT_LE(double(frames.size()), wallMs / 40 + 2);
  for (size_t k = 1; k < frames.size(); ++k) ASSERT_GT(frames[k].number, frames[k - 1].number);
}

INSTANTIATE_TEST_SUITE_P(Codecs, PlayerMotionTest, ::testing::Values(DVR_MEDIA_CODEC_MJPEG, DVR_MEDIA_CODEC_H264),
                         [](const auto& info) { return info.param == DVR_MEDIA_CODEC_H264 ? "H264" : "Mjpeg"; });

}  // namespace
}  // namespace dvrengine::testing
