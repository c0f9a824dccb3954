// The host's picture settings: flip, scaling of the host's pictures and the
// test mode.
#include <gtest/gtest.h>

#include "live/tests/frames/support/picture_fixture.h"

namespace onwatch::testing {
namespace {

using PictureSettingsTest = PictureTest;

// Checks the exports for flip, image scaling and test mode. The flip and scaling tests choose the
// fake engine's answer, call the export and compare its result with the calls the engine noted;
// the flip is also looked up in the session's login record. The noted calls are cleared before a
// check that counts them.
TEST_F(PictureSettingsTest, FlipIsKeptOnlyWhenTheEngineAccepts) {
  const int n = StartDevice(1);
  const auto session = static_cast<unsigned char>(n);
  engine.ClearCalls();
  EXPECT_EQ(LiveImageFlip(session, 1), 1);
  std::vector<EngineCall> controls = engine.CallsOf(EngineCall::kControl);
  ASSERT_EQ(controls.size(), 1u);
  EXPECT_EQ(controls[0].session, n);
  EXPECT_EQ(controls[0].code, DVR_CONTROL_IMAGE_FLIP);
  EXPECT_EQ(controls[0].value, 1);
  EXPECT_EQ(Record(n).login.imageFlip, 1);

  engine.SetControlResult(0);
  EXPECT_EQ(LiveImageFlip(session, 0), 0);
  // The engine refused the 0, so the record keeps the 1 it accepted before.
  EXPECT_EQ(Record(n).login.imageFlip, 1);
  engine.ClearCalls();
  EXPECT_EQ(LiveImageFlip(9, 1), 0);
  EXPECT_TRUE(engine.CallsOf(EngineCall::kControl).empty()) << "no session, no call";
}

TEST_F(PictureSettingsTest, ResizeGoesToTheEnginesImageScale) {
  std::vector<uint8_t> target(352 * 240 * 4);
  EXPECT_EQ(LiveResizeImage(pixels.data(), 704, 480, target.data(), 352, 240), 1);
  // From format 1 to format 2, the six arguments in order.
  const PictureCall scale{false, 1, 2, pixels.data(), 704, 480, target.data(), 352, 240};
  EXPECT_EQ(engine.PictureCalls(), std::vector<PictureCall>{scale});

  engine.SetPictureResult(7);
  EXPECT_EQ(LiveResizeImage(pixels.data(), 704, 480, target.data(), 352, 240), 0) << "only 1 is success";
  engine.ClearCalls();
  EXPECT_EQ(LiveResizeImage(nullptr, 704, 480, target.data(), 352, 240), 0);
  EXPECT_EQ(LiveResizeImage(pixels.data(), 704, 480, nullptr, 352, 240), 0);
  EXPECT_EQ(LiveResizeImage(pixels.data(), 0, 480, target.data(), 352, 240), 0);
  EXPECT_EQ(LiveResizeImage(pixels.data(), 704, 480, target.data(), 352, -240), 0);
  // The engine still answers 7, so a result of 0 alone would prove little; the empty list shows
  // that bad arguments never reach it.
  EXPECT_TRUE(engine.PictureCalls().empty());
}

TEST_F(PictureSettingsTest, TestModeIsReturned) {
  EXPECT_EQ(SetTestMode(5), 5);
  // Leaves the mode at 0, under which recording data is handed over.
  EXPECT_EQ(SetTestMode(0), 0);
}

}  // namespace
}  // namespace onwatch::testing
