// Pictures: what the display callback receives, how the frame info record
// follows the frames, and when the play callback hears of it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include <chrono>

#include "playback/tests/support/playback_fixture.h"

namespace rewindor::testing {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;

class FramesTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    paths = Files(2);
    index = StartSlot(paths);
    ASSERT_NE(index, 0);
  }
  // A frame at play position seconds, with a valid time stamp 10:00:seconds.
  static RewindorEngineFrame At(int seconds, int width = 352) {
    RewindorEngineFrame frame = PictureFrame(width, 288);
    frame.positionSeconds = static_cast<uint16_t>(seconds);
    frame.timeStampValid = 1;
    frame.timeStamp = testing::At(10, 0, seconds);
    return frame;
  }
  std::vector<std::string> paths;
  int index = 0;
};

// An engine may hand over a file's first picture before its open returns:
// a started slot shows it (it used to be left out when the start was slow).
TEST_F(PlaybackTest, AFirstPictureBeforeTheOpenReturnsIsShown) {
  const RewindorEngineFrame first = PictureFrame();
  engine.StreamWhileOpen([&](const FakeEngine& stream, int slot, const std::string&, int tick) {
    if (tick == 0) stream.Frame(slot, first);
  });
  engine.FirstCallBeforeOpenReturns();
  const int index = StartSlot(Files(1));
  ASSERT_NE(index, 0);
  const std::vector<DisplayReport> shown = displays.Take();
  ASSERT_THAT(shown, SizeIs(1));
  EXPECT_EQ(shown[0].pixels, first.pixels);
}

TEST_F(FramesTest, ShownSlotHandsThePictureOnInPlace) {
  const RewindorEngineFrame frame = At(1);
  std::strcpy(PlaybackGetFileName(index)->caption, "Camera 1");
  engine.Frame(index, frame);
  const std::vector<DisplayReport> shown = displays.Take();
  ASSERT_THAT(shown, SizeIs(1));
  EXPECT_EQ(shown[0].pixels, frame.pixels);
  EXPECT_EQ(shown[0].width, 352);
  EXPECT_EQ(shown[0].height, 288);
  EXPECT_EQ(shown[0].caption, "Camera 1");
  EXPECT_TRUE(shown[0].onesSet);
  EXPECT_TRUE(shown[0].otherFieldsZero);

  RewindorEngineFrame noPicture = At(2);
  noPicture.pixels = nullptr;
  engine.Frame(index, noPicture);
  EXPECT_THAT(displays.Take(), IsEmpty());
}

TEST_F(FramesTest, FrameInfoChangesAreReportedOnce) {
  RewindorEngineFrame frame = At(0);
  frame.positionDays = 1;
  frame.positionHours = 2;
  frame.positionMinutes = 3;
  frame.positionSeconds = 4;
  frame.progress = 12;
  frame.extra[0] = 7;
  frame.extra[3] = -9;
  engine.Frame(index, frame);
  engine.Frame(index, frame);
  std::vector<PlayReport> reports = plays.Take();
  ASSERT_THAT(reports, SizeIs(1));
  EXPECT_EQ(reports[0].index, index);
  EXPECT_EQ(reports[0].code, REWINDOR_PLAY_FRAME);
  const RewindorFrameInfo& info = reports[0].info;
  EXPECT_EQ(info.index, index);
  EXPECT_EQ(info.positionSeconds, 86400u + 2 * 3600 + 3 * 60 + 4);
  EXPECT_EQ(info.progress, 12);
  EXPECT_STREQ(info.filePath, paths[0].c_str());
  EXPECT_EQ(info.width, 352);
  EXPECT_EQ(info.height, 288);
  EXPECT_EQ(info.timeStamp.wHour, 10);
  EXPECT_EQ(PlaybackGetFileName(index)->frameExtra[0], 7);
  EXPECT_EQ(PlaybackGetFileName(index)->frameExtra[3], -9);

  // A frame without picture size reports code 7 and keeps the last size.
  RewindorEngineFrame sizeless = At(5, 0);
  sizeless.height = -1;
  engine.Frame(index, sizeless);
  reports = plays.Take();
  ASSERT_THAT(reports, SizeIs(1));
  EXPECT_EQ(reports[0].code, REWINDOR_PLAY_FRAME_NO_SIZE);
  EXPECT_EQ(reports[0].info.width, 352);
  EXPECT_EQ(reports[0].info.height, 288);
}

TEST_F(FramesTest, HiddenSlotReportsOnlyChangesOfFileAndProgress) {
  engine.Frame(index, At(1));
  plays.Take();
  displays.Take();
  PlaybackSwitchdisplay(0, 1, static_cast<uint8_t>(index), 0);

  engine.Frame(index, At(2));  // new position and time stamp: not news for a hidden slot
  EXPECT_THAT(displays.Take(), IsEmpty());
  EXPECT_THAT(plays.Take(), IsEmpty());

  ASSERT_EQ(PlaybackPlayNext(index, 1, nullptr), 1);  // a new file
  engine.Frame(index, At(3));
  std::vector<PlayReport> reports = plays.Take();
  ASSERT_THAT(reports, SizeIs(1));
  EXPECT_STREQ(reports[0].info.filePath, paths[1].c_str());
  EXPECT_EQ(reports[0].info.positionSeconds, 3u);  // stored though not reported on its own

  RewindorEngineFrame progressed = At(4);
  progressed.progress = 50;
  engine.Frame(index, progressed);
  EXPECT_THAT(plays.Take(), SizeIs(1));
}

TEST_F(FramesTest, CompleteProgressIsReportedForEveryFrame) {
  RewindorEngineFrame frame = At(1);
  frame.progress = 100;
  for (int k = 0; k < 3; ++k) engine.Frame(index, frame);
  EXPECT_THAT(plays.Take(), SizeIs(3));
}

TEST_F(FramesTest, DownloadFramesNameTheirFile) {
  RewindorDownloadRequest request{};
  request.show = 1;
  ASSERT_EQ(PlaybackDLStart(nullptr, &request, 0, 0), 1);
  RewindorEngineFrame frame = At(1);
  frame.downloadFileNumber = 2;
  std::strcpy(frame.fileName, "/down/a_2.qiv");
  engine.Frame(REWINDOR_DOWNLOAD_INDEX, frame);
  EXPECT_THAT(displays.Take(), SizeIs(1));
  std::vector<PlayReport> reports = plays.Take();
  ASSERT_THAT(reports, SizeIs(1));
  EXPECT_EQ(reports[0].index, REWINDOR_DOWNLOAD_INDEX);
  EXPECT_EQ(reports[0].info.index, REWINDOR_DOWNLOAD_INDEX);
  EXPECT_EQ(reports[0].info.downloadFileNumber, 2);
  EXPECT_STREQ(reports[0].info.filePath, "/down/a_2.qiv");

  // A name that begins the one recorded is no change; a new number is.
  std::strcpy(frame.fileName, "/DOWN/A_2");
  engine.Frame(REWINDOR_DOWNLOAD_INDEX, frame);
  EXPECT_THAT(plays.Take(), IsEmpty());
  frame.downloadFileNumber = 3;
  engine.Frame(REWINDOR_DOWNLOAD_INDEX, frame);
  EXPECT_THAT(plays.Take(), SizeIs(1));
}

TEST_F(FramesTest, FastBackwardHoldsTheEngineOnEveryNewTimeStamp) {
  for (int k = 0; k < 4; ++k) PlaybackRewind(index);  // level 3
  auto timed = [&](const RewindorEngineFrame& frame) {
    const auto started = std::chrono::steady_clock::now();
    engine.Frame(index, frame);
    return std::chrono::steady_clock::now() - started;
  };
  EXPECT_GE(timed(At(7)), std::chrono::milliseconds(200));
  EXPECT_LT(timed(At(7)), std::chrono::milliseconds(190));  // the same time stamp: no hold
}

}  // namespace
}  // namespace rewindor::testing
