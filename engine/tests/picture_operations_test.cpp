// Image scale (slot 17) and frame convert (slot 26): pixels land where the
// formats say, sizes out of range and unknown formats are refused untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/tests/support/engine_fixture.h"

namespace dvrengine::testing {
namespace {

// Runs the engine's two picture calls on small raw buffers and judges them by their return value
// and the bytes they leave. The successful calls use single-colour pictures, so the expected
// values need no filter arithmetic. The refused calls share one target prefilled with 0xEE, which
// is compared once at the end.
class PictureOperationsTest : public EngineFixture {};

TEST_F(PictureOperationsTest, FrameConvertTurnsI420IntoBgra) {
  const int w = 6, h = 4;
  // Limited-range white: Y 235, U and V neutral.
  std::vector<uint8_t> i420(w * h + 2 * (w / 2) * (h / 2), 128);
  // The buffer holds 24 luma bytes and then two 3x2 chroma planes, 36 in all; only the luma is
  // raised to 235.
  std::fill(i420.begin(), i420.begin() + w * h, 235);
  std::vector<uint8_t> bgra(w * h * 4, 0);
  ASSERT_NE(ops().convertFrame(engine(), 0, i420.data(), bgra.data(), w, h), 0);
  for (size_t i = 0; i < bgra.size(); i += 4) {
    // Limited-range 235 has to stretch to about 255; luma copied unscaled would stay at 235 and
    // fail.
    EXPECT_GE(bgra[i], 250);
    EXPECT_GE(bgra[i + 1], 250);
    EXPECT_GE(bgra[i + 2], 250);
    EXPECT_EQ(bgra[i + 3], 255);
  }
}

TEST_F(PictureOperationsTest, ImageScaleHalvesABgrPictureIntoBgr) {
  const int w = 8, h = 8;
  std::vector<uint8_t> source(w * h * 3);
  for (size_t i = 0; i < source.size(); i += 3) {
    source[i] = 10;      // blue
    source[i + 1] = 20;  // green
    source[i + 2] = 200; // red
  }
  std::vector<uint8_t> target(4 * 4 * 3 + 3, 0xEE);
  ASSERT_EQ(ops().scaleImage(engine(), DVR_PIXEL_BGR24, DVR_PIXEL_BGR24, source.data(), w, h, target.data(), 4, 4, 0, 0), 1);
  for (size_t i = 0; i < 4 * 4 * 3; i += 3) {
    EXPECT_NEAR(target[i], 10, 2);
    EXPECT_NEAR(target[i + 2], 200, 2);
  }
  EXPECT_EQ(target[4 * 4 * 3], 0xEE);  // nothing past the target picture
}

TEST_F(PictureOperationsTest, RefusesWhatItCannotDoAndLeavesTheTargetAlone) {
  std::vector<uint8_t> source(64 * 4, 1), target(64 * 4, 0xEE);
  struct Case {
    int from, to, sw, sh, tw, th;
  } cases[] = {
      {7, DVR_PIXEL_BGR24, 8, 8, 8, 8}, {DVR_PIXEL_BGR24, -1, 8, 8, 8, 8}, {DVR_PIXEL_BGR24, DVR_PIXEL_BGR24, 0, 8, 8, 8},
      {DVR_PIXEL_BGR24, DVR_PIXEL_BGR24, 8, -8, 8, 8}, {DVR_PIXEL_BGR24, DVR_PIXEL_BGR24, 8, 8, 100000, 8},
  };
  // Each case spoils one value of an otherwise valid 8x8 BGR call: source format, target format,
  // source width, source height, target width.
  for (const Case& c : cases) {
    EXPECT_EQ(ops().scaleImage(engine(), c.from, c.to, source.data(), c.sw, c.sh, target.data(), c.tw, c.th, 0, 0), 0);
  }
  EXPECT_EQ(ops().scaleImage(engine(), 1, 1, nullptr, 8, 8, target.data(), 8, 8, 0, 0), 0);
  EXPECT_EQ(ops().convertFrame(engine(), 0, source.data(), nullptr, 8, 8), 0);
  EXPECT_EQ(target, std::vector<uint8_t>(64 * 4, 0xEE));
}

}  // namespace
}  // namespace dvrengine::testing
