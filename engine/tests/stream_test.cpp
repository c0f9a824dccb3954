// Streaming (slots 10, 11, 13): pictures converted to the session's format
// with the device's size and time, recording data as frame records, sound in
// the mode that has sound, event notices, one loss report per loss, and the
// callback lifetime contract of disconnect.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/src/util/device_time.h"
#include "engine/tests/support/engine_fixture.h"
#include "engine/tests/support/test_device.h"

namespace dvrengine::testing {
namespace {

using namespace std::chrono_literals;

// Drives live sessions against a test device and checks what comes back through the engine's
// callbacks. Each test starts a session under its own number, waits with a time limit until the
// recorder holds enough calls, then checks copies of the recorded lists. Nothing here clears those
// lists, so a test that needs fresh activity takes a count first and compares with it later.
// Checks that something does not happen follow a fixed pause, because there is no call to wait
// for.
class StreamTest : public EngineFixture {
 protected:
  // Connects and starts session n; false when either failed.
  bool Start(int n, DvrConnectBlock block) {
    // The stream is asked for only when the connect returned 1, so false covers a failure of
    // either step.
    return Connect(n, block) == 1 && ops().startStream(engine(), n) == 1;
  }
  // Counts in a copy of the list, since Bits() takes the recorder's lock for itself. That makes it
  // usable inside a WaitUntil condition.
  size_t BitsOfKind(int session, uint8_t kind) const {
    size_t count = 0;
    for (const BitsCall& b : recorder_.Bits()) count += b.session == session && b.dataKind == kind ? 1 : 0;
    return count;
  }
  TestDevice device_;
};

TEST_F(StreamTest, PicturesArriveInTheSessionsFormatWithAdvancingDeviceTime) {
  // The size is set before the session starts because the checks below read the very first
  // picture.
  device_.SetPictures(176, 144, 25);
  ASSERT_TRUE(Start(1, ConnectBlockFor(device_.port())));
  ASSERT_TRUE(recorder_.WaitUntil([&] { return recorder_.PictureCount(1) >= 10; }, 5s));
  auto pictures = recorder_.Pictures();
  EXPECT_EQ(pictures.front().width, 176);
  EXPECT_EQ(pictures.front().height, 144);
  EXPECT_EQ(pictures.front().timeValid, 1);
  // Both bits of the mask must be set and the other bits are left open: 0xC1 would pass, 0x80
  // would not.
  EXPECT_EQ(pictures.front().dvrStatus & 0xC0, 0xC0);  // well, and the multi-channel view
  EXPECT_LT(DeviceTimeMs(pictures.front().time), DeviceTimeMs(pictures.back().time));
  // The test picture's colour (full-range Y 120, Cb 90, Cr 160) in blue, green, red.
  EXPECT_NEAR(pictures.back().firstPixel[0], 53, 3);
  // The expected values follow from the usual JPEG conversion: blue 120 + 1.772 * (90 - 128) =
  // 52.7, green 120 - 0.344 * (90 - 128) - 0.714 * (160 - 128) = 110.2, red 120 + 1.402 * (160 -
  // 128) = 164.9. The margin of 3 leaves room for rounding and compression.
  EXPECT_NEAR(pictures.back().firstPixel[1], 110, 3);
  EXPECT_NEAR(pictures.back().firstPixel[2], 165, 3);
  DvrEngineSessionStats stats{};
  ASSERT_EQ(DvrLiveEngineGetSessionStats(engine(), 1, &stats), 1);
  EXPECT_GE(stats.picturesDecoded, 10u);
  EXPECT_LE(stats.picturesDecoded - stats.picturesDelivered, 1u);  // at most the one under way
}

TEST_F(StreamTest, EveryPictureIsRecordingDataAsOneFrameRecord) {
  ASSERT_TRUE(Start(2, ConnectBlockFor(device_.port())));
  ASSERT_TRUE(recorder_.WaitUntil([&] { return BitsOfKind(2, DVR_BITS_VIDEO) >= 5; }, 5s));
  // Starting at 0 lets the first record pass whatever its stamp is. Equal neighbouring stamps are
  // accepted too, so the check after the loop is what rules out stamps that stay at 0.
  uint32_t lastStamp = 0;
  for (const BitsCall& bits : recorder_.Bits()) {
    if (bits.dataKind != DVR_BITS_VIDEO) continue;
    EXPECT_EQ(bits.header.magic, DVR_MEDIA_FRAME_MAGIC);
    EXPECT_EQ(bits.header.codec, DVR_MEDIA_CODEC_MJPEG);
    // Compared whole, not masked: a Motion JPEG picture decodes on its own, so each record is a
    // key frame and carries no other flag.
    EXPECT_EQ(bits.header.flags, DVR_MEDIA_FLAG_KEY_FRAME);
    EXPECT_TRUE(bits.crcMatches);
    EXPECT_EQ(bits.stateA, DVR_STREAM_KIND_MJPEG);
    EXPECT_EQ(bits.infoText.size(), 23u);  // the device time
    EXPECT_GE(bits.header.stampMs, lastStamp);
    lastStamp = bits.header.stampMs;
  }
  EXPECT_GT(lastStamp, 0u);
}

TEST_F(StreamTest, AHiddenSessionRecordsButShowsNothingAndSoundOnlyInTheSoundMode) {
  ASSERT_TRUE(Start(3, ConnectBlockFor(device_.port(), "admin", "secret", 0, true)));
  // Waiting for sound in the recording data gives the next check its meaning: sound has reached
  // the engine, yet the sound callback got none.
  ASSERT_TRUE(recorder_.WaitUntil([&] { return recorder_.PictureCount(3) >= 2 && BitsOfKind(3, DVR_BITS_AUDIO) >= 2; }, 5s));
  EXPECT_TRUE(recorder_.Sounds().empty());  // mode 2: pictures only
  ASSERT_EQ(ops().switchDisplay(engine(), 3, 3), 1);
  ASSERT_TRUE(recorder_.WaitUntil([&] { return recorder_.Sounds().size() >= 3; }, 5s));
  const SoundCall sound = recorder_.Sounds().front();
  // The 320 mu-law bytes of a record, one per sample, become 320 samples of 2 bytes, which is 640
  // bytes or 40 ms at 8000 samples a second.
  EXPECT_EQ(sound.length, 640);
  EXPECT_EQ(sound.format.formatTag, 1);
  EXPECT_EQ(sound.format.samplesPerSec, 8000u);
  EXPECT_EQ(sound.format.bitsPerSample, 16);
  ASSERT_EQ(ops().switchDisplay(engine(), 3, 0), 1);
  std::this_thread::sleep_for(100ms);  // what was under way
  // These counts are the baseline and must be taken after the pause, or a callback that was still
  // running at the switch would look like new output.
  const size_t pictures = recorder_.PictureCount(3), sounds = recorder_.Sounds().size();
  const size_t bits = BitsOfKind(3, DVR_BITS_VIDEO);
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(recorder_.PictureCount(3), pictures);
  EXPECT_EQ(recorder_.Sounds().size(), sounds);
  // Growth here shows that the stream kept running, so the unchanged counts above come from hiding
  // the session and not from a stalled device.
  EXPECT_GT(BitsOfKind(3, DVR_BITS_VIDEO), bits);
  // Covers the records of all three display modes, so the stream kind must stay the one with sound
  // even while the session is hidden.
  for (const BitsCall& b : recorder_.Bits()) {
    if (b.dataKind == DVR_BITS_AUDIO) {
      EXPECT_EQ(b.header.codec, DVR_MEDIA_CODEC_MULAW);
      EXPECT_EQ(b.header.payloadLength, 320u);
    } else {
      EXPECT_EQ(b.stateA, DVR_STREAM_KIND_MJPEG_AUDIO);
    }
  }
}

TEST_F(StreamTest, EventNoticesArriveAsCodeSixWithTheirLines) {
  DvrConnectBlock block = ConnectBlockFor(device_.port());
  block.statusOnly = 1;
  ASSERT_TRUE(Start(4, block));
  // The events are raised only after the engine has asked for the event stream, with a short pause
  // between the request and the first event.
  ASSERT_TRUE(device_.WaitForRequest("/stream/events", 3s));
  std::this_thread::sleep_for(100ms);
  device_.RaiseEvent("Event=motion\nTime=2026/12/18 13:12:19\nChannel=0x0001\n");
  device_.RaiseEvent("Event=alarm\nTime=2026/12/18 13:12:20\nChannel=0x0004\n");
  ASSERT_TRUE(recorder_.WaitUntil([&] { return recorder_.Errors().size() >= 2; }, 5s));
  auto errors = recorder_.Errors();
  EXPECT_EQ(errors[0].session, 4);
  EXPECT_EQ(errors[0].code, DVR_ENGINE_EVENT_NOTICE);
  EXPECT_EQ(errors[0].text, "Event=motion\nTime=2026/12/18 13:12:19\nChannel=0x0001\n");
  EXPECT_EQ(errors[1].text, "Event=alarm\nTime=2026/12/18 13:12:20\nChannel=0x0004\n");
  EXPECT_TRUE(device_.RequestsTo("/stream/video").empty());  // status only: no pictures asked
}

TEST_F(StreamTest, ALostStreamIsReportedOnceAndTheSessionConnectsAgain) {
  ASSERT_TRUE(Start(5, ConnectBlockFor(device_.port(), "admin", "secret", 0, true)));
  ASSERT_TRUE(recorder_.WaitUntil([&] { return recorder_.PictureCount(5) >= 2; }, 5s));
  device_.DropStreams();
  ASSERT_TRUE(recorder_.WaitUntil([&] { return !recorder_.Errors().empty(); }, 3s));
  // The wait above ends at the first report. This pause gives a second one time to appear before
  // the count is checked to be exactly 1.
  std::this_thread::sleep_for(300ms);
  auto errors = recorder_.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, DVR_ENGINE_LOST);
  // The library's reconnection: a connect of the same number, then a start.
  const size_t before = recorder_.PictureCount(5);
  ASSERT_TRUE(Start(5, ConnectBlockFor(device_.port(), "admin", "secret", 0, true)));
  // The count includes the pictures from before the loss, so three more are required: with 4
  // before, the wait ends at 7.
  ASSERT_TRUE(recorder_.WaitUntil([&] { return recorder_.PictureCount(5) >= before + 3; }, 5s));
}

TEST_F(StreamTest, AChannelThatIsGoneIsReportedAsSuch) {
  ASSERT_TRUE(Start(6, ConnectBlockFor(device_.port(), "admin", "secret", 3)));
  ASSERT_TRUE(recorder_.WaitUntil([&] { return recorder_.PictureCount(6) >= 1; }, 5s));
  EXPECT_EQ(recorder_.Pictures().back().viewValue, 3);
  // Takes channel 3 away while its stream is running. The wait above made sure that the session
  // had already shown that channel.
  device_.SetChannels(2);
  ASSERT_TRUE(recorder_.WaitUntil([&] { return !recorder_.Errors().empty(); }, 5s));
  EXPECT_EQ(recorder_.Errors().front().code, DVR_ENGINE_CHANNEL_GONE);
}

TEST_F(StreamTest, TheDvrViewSwitchesTheChannelOfARunningSession) {
  ASSERT_TRUE(Start(7, ConnectBlockFor(device_.port())));
  ASSERT_TRUE(recorder_.WaitUntil([&] { return recorder_.PictureCount(7) >= 1; }, 5s));
  ASSERT_EQ(ops().control(engine(), 7, DVR_CONTROL_DVR_VIEW, 2, 0, 0), 1);
  // Polled, because pictures of the earlier channel may still arrive after the control call
  // returns. Reading back() needs a list that is not empty, which the first wait ensures.
  ASSERT_TRUE(recorder_.WaitUntil([&] { return recorder_.Pictures().back().viewValue == 2; }, 5s));
  EXPECT_FALSE(device_.RequestsTo("/stream/video?channel=2").empty());
  EXPECT_FALSE(device_.RequestsTo("/cgi-bin/user/Control.cgi?action=set&code=2&value=2").empty());
  EXPECT_EQ(ops().control(engine(), 7, DVR_CONTROL_DVR_VIEW, 17, 0, 0), 0);  // no such channel
  // A switch, or a refused one, must not be reported as a loss.
  EXPECT_TRUE(recorder_.Errors().empty());
}

TEST_F(StreamTest, AfterDisconnectReturnsNoCallbackRunsOrStarts) {
  // A slow display callback, so that disconnects meet pictures under way.
  recorder_.OnPicture([](int) { std::this_thread::sleep_for(15ms); });
  for (int round = 0; round < 5; ++round) {
    ASSERT_TRUE(Start(8, ConnectBlockFor(device_.port(), "admin", "secret", 0, true)));
    ASSERT_TRUE(recorder_.WaitUntil([&] { return recorder_.PictureCount(8) >= 1; }, 5s));
    ASSERT_EQ(ops().disconnect(engine(), 8), 1);
    // The hook keeps each picture callback running for at least 15 ms, so a count of 0 here means
    // that disconnect did not return ahead of one.
    EXPECT_EQ(recorder_.InCallback(8), 0);
    const size_t pictures = recorder_.PictureCount(8), bits = recorder_.Bits().size();
    // Several times the length of the hook, so a late callback would show up in the counts.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(recorder_.PictureCount(8), pictures);
    EXPECT_EQ(recorder_.Bits().size(), bits);
  }
  // Waited for, not checked at once, as the device may notice the closed connections a little
  // later.
  EXPECT_TRUE(recorder_.WaitUntil([&] { return device_.OpenStreams() == 0; }, 3s));
}

}  // namespace
}  // namespace dvrengine::testing
