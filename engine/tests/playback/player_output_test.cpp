// What a player hands over besides the pace: pictures hidden and shown again,
// flipped pictures, sound only forward at normal speed, and no callback at
// all once its file is closed.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dvr/recording_media.h"
#include "engine/tests/support/engine_probe.h"
#include "engine/tests/support/made_recordings.h"
#include "engine/tests/support/numbered_pictures.h"

namespace dvrengine::testing {
namespace {

using namespace std::chrono_literals;

class PlayerOutputTest : public ::testing::Test {
 protected:
  int Display(int index, int mode) { return probe_.ops().switchDisplay(probe_.engine(), index, mode); }
  int Adjust(int index, int selector, int value) {
    return probe_.ops().adjust(probe_.engine(), index, selector, value, 0, 0);
  }

  MadeRecordings made_;
  EngineProbe probe_;
};

TEST_F(PlayerOutputTest, AHiddenSlotMovesOnWithoutPicturesAndShowsTheRightOneAgain) {
  ASSERT_EQ(probe_.Open(1, made_.Make({.codec = DVR_MEDIA_CODEC_H264, .pictures = 100, .keyEvery = 25})), 1);
  ASSERT_TRUE(probe_.WaitFor([&] { return probe_.FrameCount(1) >= 5; }, 3s));
  ASSERT_EQ(Display(1, 0), 1);
  std::this_thread::sleep_for(100ms);
  probe_.Forget(1);
  ASSERT_TRUE(probe_.WaitFor([&] { return probe_.FrameCount(1) >= 8; }, 2s));
  for (const DeliveredFrame& frame : probe_.Frames(1)) EXPECT_FALSE(frame.hasPicture);
  ASSERT_EQ(Display(1, 2), 1);
  ASSERT_TRUE(probe_.WaitFor([&] { return probe_.Frames(1).back().hasPicture; }, 2s));
  // H.264 decodes again from a key frame: the picture shown is the one its place names.
  const DeliveredFrame shown = probe_.Frames(1).back();
  EXPECT_EQ(shown.number, shown.extra[0]);
  EXPECT_EQ(Display(1, 1), 0);
}

TEST_F(PlayerOutputTest, FlippedPicturesAreTurnedAsAsked) {
  ASSERT_EQ(probe_.Open(1, made_.Make({.pictures = 100})), 1);
  ASSERT_EQ(Adjust(1, DVR_ADJUST_FLIP, DVR_FLIP_BOTH), 1);
  EXPECT_EQ(Adjust(1, DVR_ADJUST_FLIP, 4), 0);
  EXPECT_EQ(Adjust(1, 7, 0), 0);
  ASSERT_TRUE(probe_.WaitFor([&] { return probe_.FrameCount(1) >= 5; }, 3s));
  probe_.Forget(1);
  ASSERT_TRUE(probe_.WaitFor([&] { return probe_.FrameCount(1) >= 2; }, 2s));
  const DeliveredFrame frame = probe_.Frames(1).back();
  EXPECT_EQ(frame.turnedNumber, frame.extra[0]);
  EXPECT_NE(frame.number, frame.extra[0]);
  ASSERT_EQ(probe_.ops().playControl(probe_.engine(), 1, 1, 255, 255), 1);
  ASSERT_TRUE(probe_.StaysQuiet(1, 100ms));
  ASSERT_EQ(Adjust(1, DVR_ADJUST_FLIP, DVR_FLIP_NONE), 1);
  ASSERT_EQ(probe_.ops().playControl(probe_.engine(), 1, 2, 0, 255), 1);
  ASSERT_TRUE(probe_.WaitFor([&] { return probe_.Frames(1).back().number == probe_.Frames(1).back().extra[0]; }, 2s));
}

TEST_F(PlayerOutputTest, SoundComesForwardAtNormalSpeedWhileItsDisplayHasSound) {
  const std::string path = made_.Make({.pictures = 25, .sound = true});
  ASSERT_EQ(probe_.Open(1, path, {.audio = true}), 1);
  ASSERT_TRUE(probe_.WaitForNotice(1, DVR_ENGINE_FILE_END, 3s));
  EXPECT_GE(probe_.SoundCount(1), 24u);
  EXPECT_LE(probe_.SoundCount(1), 25u);
  // Without sound in its display mode, or fast, none.
  for (const OpenOptions& options : {OpenOptions{.audio = false}, OpenOptions{.audio = true, .level = 1}}) {
    probe_.Forget(1);
    ASSERT_EQ(probe_.Open(1, path, options), 1);
    ASSERT_TRUE(probe_.WaitForNotice(1, DVR_ENGINE_FILE_END, 3s));
    EXPECT_EQ(probe_.SoundCount(1), 0u);
  }
}

TEST_F(PlayerOutputTest, NoCallbackComesOnceAFileIsClosedOrOpenedAgain) {
  const std::string path = made_.Make({.pictures = 200});
  for (int index = 1; index <= 16; ++index) ASSERT_EQ(probe_.Open(index, path), 1);
  ASSERT_TRUE(probe_.WaitFor([&] { return probe_.FrameCount(16) >= 3; }, 3s));
  for (int index = 1; index <= 16; index += 2) probe_.ops().closeFile(probe_.engine(), index);
  for (int index = 1; index <= 16; index += 2) EXPECT_TRUE(probe_.StaysQuiet(index, 100ms)) << index;
  // Opened again, a slot plays its new file only: the new one's first picture comes first.
  probe_.Forget(2);
  ASSERT_EQ(probe_.Open(2, path, {.backward = true}), 1);
  ASSERT_TRUE(probe_.WaitFor([&] { return probe_.FrameCount(2) >= 2; }, 2s));
  EXPECT_EQ(probe_.Frames(2).front().number, 199);
  // Control of a closed slot is refused; closing it again does nothing.
  EXPECT_EQ(probe_.Control(1, 0, 0, 0), 0);
  EXPECT_EQ(probe_.ops().closeFile(probe_.engine(), 1), 1);
}

}  // namespace
}  // namespace dvrengine::testing
