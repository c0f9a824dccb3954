// The motion copy: which pictures are copied and which scaled to what size,
// the copy itself, the host's event, and switching it on and off.
#include <gtest/gtest.h>

#include <cstring>

#include "dvr/platform.h"
#include "live/src/frames/motion_copy.h"
#include "live/tests/frames/support/picture_fixture.h"

namespace onwatch::testing {
namespace {

TEST(MotionPlanTest, CopyOrScaleByDeviceAndSize) {
  struct Case {
    unsigned type;
    int width, height;
    bool line625;
    int sourceFormat;
    bool scale;
    int targetWidth, targetHeight;
    size_t copyBytes;
  };
  const Case cases[] = {
      // Wider than the motion picture: scaled to the device's size.
      {1, 704, 480, false, 1, true, 352, 240, 0},
      {1, 704, 576, true, 1, true, 352, 252, 0},
      {35, 704, 576, true, 0, true, 352, 252, 0},
      {22, 640, 480, false, 1, true, 320, 240, 0},
      {32, 640, 576, true, 1, true, 320, 240, 0},
      {17, 704, 576, true, 1, true, 352, 288, 0},
      {17, 704, 480, false, 1, true, 352, 240, 0},
      // IP cameras of a 625-line system are always scaled (but 22, 23, 32).
      {1, 352, 288, true, 1, true, 352, 252, 0},
      {23, 352, 288, true, 1, false, 0, 0, 352 * 288 * 3},
      // Small pictures are copied: 3 bytes a pixel from format 1, 4 from format 0.
      {1, 352, 240, false, 1, false, 0, 0, 352 * 240 * 3},
      {17, 352, 288, true, 0, false, 0, 0, 352 * 288 * 4},
      {7, 176, 144, false, 0, false, 0, 0, 176 * 144 * 4},
      // Taller than any motion picture: scaled, never copied past the buffer.
      {17, 352, 1000, false, 0, true, 352, 240, 0},
      {7, 100, 2000, true, 1, true, 352, 288, 0},
      {1, 300, 600, false, 1, true, 352, 240, 0},
  };
  for (const Case& c : cases) {
    const MotionPlan plan = PlanMotionCopy(c.type, MotionPicture{nullptr, c.width, c.height, c.line625, c.sourceFormat});
    SCOPED_TRACE("type " + std::to_string(c.type) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(plan.scale, c.scale);
    EXPECT_EQ(plan.targetWidth, c.targetWidth);
    EXPECT_EQ(plan.targetHeight, c.targetHeight);
    EXPECT_EQ(plan.copyBytes, c.copyBytes);
    EXPECT_LE(plan.copyBytes, size_t{DVR_MOTION_BUFFER_SIZE});
  }
}

class MotionCopyTest : public PictureTest {
 protected:
  void TearDown() override {
    PictureTest::TearDown();
    CloseHandle(event);
  }
  bool EventWasSet() { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  std::vector<uint8_t> buffer = std::vector<uint8_t>(DVR_MOTION_BUFFER_SIZE, 0xEE);
};

TEST_F(MotionCopyTest, SmallPicturesAreCopiedAndTheEventIsSet) {
  const int n = StartDevice(17, false);  // the copy needs no display callback
  const auto session = static_cast<unsigned char>(n);
  ASSERT_EQ(SetMotionSettingSwitch(session, 1, buffer.data(), event), 1);
  ASSERT_TRUE(Show(n, Picture(352, 240)));
  // The login's pixel format 1: three bytes a pixel.
  const size_t copied = 352 * 240 * 3;
  EXPECT_EQ(std::memcmp(buffer.data(), pixels.data(), copied), 0);
  EXPECT_EQ(buffer[copied], 0xEE);
  EXPECT_TRUE(EventWasSet());

  // Off: no copy, no event.
  ASSERT_EQ(SetMotionSettingSwitch(session, 0, nullptr, nullptr), 1);
  std::fill(buffer.begin(), buffer.end(), 0xEE);
  ASSERT_TRUE(Show(n, Picture(352, 240)));
  EXPECT_EQ(buffer[0], 0xEE);
  EXPECT_FALSE(EventWasSet());
  EXPECT_EQ(Record(n).motionCopyBuffer, nullptr);
  EXPECT_EQ(SetMotionSettingSwitch(16, 1, buffer.data(), event), 0) << "no such session";
}

TEST_F(MotionCopyTest, LargePicturesAreScaledByTheEngine) {
  const int n = StartDevice(17);
  ASSERT_EQ(SetMotionSettingSwitch(static_cast<unsigned char>(n), 1, buffer.data(), nullptr), 1);
  engine.ClearCalls();
  DvrLiveImage image = Picture(704, 576);
  image.line625 = 1;
  ASSERT_TRUE(Show(n, image));
  // Scaled from the picture's format 1 into format 1, to the DVR's 625-line size.
  const PictureCall scale{false, 1, 1, pixels.data(), 704, 576, buffer.data(), 352, 288};
  EXPECT_EQ(engine.PictureCalls(), std::vector<PictureCall>{scale});
  EXPECT_EQ(buffer[0], 0xEE) << "nothing copied besides the scale";
}

TEST_F(MotionCopyTest, ConvertedPicturesAreCopiedFromTheConvertedBuffer) {
  const int n = StartDevice(7);
  Kept(n).pixelFormat = 2;
  ASSERT_EQ(SetMotionSettingSwitch(static_cast<unsigned char>(n), 1, buffer.data(), event), 1);
  ASSERT_TRUE(Show(n, Picture(176, 144)));
  EXPECT_EQ(buffer[0], FakeEngine::kConvertedByte);
  EXPECT_EQ(buffer[176 * 144 * 3 - 1], FakeEngine::kConvertedByte) << "format 2 copies three bytes a pixel";
  EXPECT_EQ(buffer[176 * 144 * 3], 0xEE);
  EXPECT_TRUE(EventWasSet());
}

}  // namespace
}  // namespace onwatch::testing
