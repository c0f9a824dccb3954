// A camera's H.264 stream over RTSP, named by the stream URL option in place
// of the device's own pictures, reaches the picture callback, and its access
// units are recording data that decode on their own from each key frame.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/tests/support/engine_fixture.h"
#include "engine/tests/support/rtsp_camera.h"
#include "engine/tests/support/test_device.h"

namespace dvrengine::testing {
namespace {

using namespace std::chrono_literals;

class RtspTest : public EngineFixture {
 protected:
  TestDevice device_;
};

TEST_F(RtspTest, TheStreamUrlOptionShowsAnRtspCameraInPlaceOfTheDevicesPictures) {
  RtspCamera camera("320x240");
  ASSERT_FALSE(camera.url().empty()) << "the RTSP test camera did not start";
  ASSERT_EQ(DvrLiveEngineSetStreamUrl(engine(), "127.0.0.1", device_.port(), 0, camera.url().c_str()), 1);
  DvrConnectBlock block = ConnectBlockFor(device_.port());
  ASSERT_EQ(Connect(1, block), 1);
  ASSERT_EQ(ops().startStream(engine(), 1), 1);
  ASSERT_TRUE(recorder_.WaitUntil([&] { return recorder_.PictureCount(1) >= 10; }, 15s));
  const PictureCall picture = recorder_.Pictures().back();
  EXPECT_EQ(picture.width, 320);
  EXPECT_EQ(picture.height, 240);
  EXPECT_TRUE(device_.RequestsTo("/stream/video").empty());  // the device's own stream was not asked for
  bool keyFrame = false;
  for (const BitsCall& bits : recorder_.Bits()) {
    if (bits.dataKind != DVR_BITS_VIDEO) continue;
    EXPECT_EQ(bits.header.codec, DVR_MEDIA_CODEC_H264);
    EXPECT_EQ(bits.stateA, DVR_STREAM_KIND_H264);
    EXPECT_TRUE(bits.crcMatches);
    keyFrame = keyFrame || (bits.header.flags & DVR_MEDIA_FLAG_KEY_FRAME) != 0;
  }
  EXPECT_TRUE(keyFrame);
  EXPECT_TRUE(recorder_.Errors().empty());
}

TEST_F(RtspTest, AStreamUrlIsTakenOnlyWithASchemeTheEngineReads) {
  EXPECT_EQ(DvrLiveEngineSetStreamUrl(engine(), "127.0.0.1", 80, 0, "file:///etc/passwd"), 0);
  EXPECT_EQ(DvrLiveEngineSetStreamUrl(engine(), "127.0.0.1", 80, 17, "rtsp://127.0.0.1/x"), 0);
  EXPECT_EQ(DvrLiveEngineSetStreamUrl(engine(), nullptr, 80, 0, "rtsp://127.0.0.1/x"), 0);
  EXPECT_EQ(DvrLiveEngineSetStreamUrl(engine(), "127.0.0.1", 0, 0, "rtsp://127.0.0.1/x"), 0);
  EXPECT_EQ(DvrLiveEngineSetStreamUrl(engine(), "127.0.0.1", 80, 0, "http://127.0.0.1/x"), 1);
  EXPECT_EQ(DvrLiveEngineSetStreamUrl(engine(), "127.0.0.1", 80, 0, nullptr), 1);  // removed
}

}  // namespace
}  // namespace dvrengine::testing
