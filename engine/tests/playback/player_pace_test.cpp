// A player plays a recording at the pace of its time stamps: every picture
// in order at normal speed, each when its stamp is due (late ones too, after
// a short stall of the host), and the end reported once with the file's path.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dvr/recording_media.h"
#include "engine/tests/support/engine_probe.h"
#include "engine/tests/support/made_recordings.h"

namespace dvrengine::testing {
namespace {

using namespace std::chrono_literals;

TEST(PlayerPaceTest, NormalSpeedDeliversEveryPictureWhenItsStampIsDue) {
  MadeRecordings made;
  const std::string path = made.Make({.codec = DVR_MEDIA_CODEC_MJPEG, .pictures = 50});
  EngineProbe probe;
  ASSERT_EQ(probe.Open(1, path), 1);
  ASSERT_TRUE(probe.WaitForNotice(1, DVR_ENGINE_FILE_END, 5s));
  const std::vector<DeliveredFrame> frames = probe.Frames(1);
  ASSERT_EQ(frames.size(), 50u);
  for (size_t k = 0; k < frames.size(); ++k) {
    ASSERT_EQ(frames[k].number, k);
    EXPECT_EQ(frames[k].timeMs - frames[0].timeMs, int64_t(k) * 40);
  }
  const double wallMs = std::chrono::duration<double, std::milli>(frames.back().at - frames.front().at).count();
  EXPECT_NEAR(wallMs, 49 * 40, 150);
  const std::vector<DeliveredNotice> notices = probe.Notices(1);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].text.find("File.Path=" + path + "\n"), std::string::npos) << notices[0].text;
}

TEST(PlayerPaceTest, AtNormalSpeedAStalledHostLosesNothingUnlessFarBehind) {
  MadeRecordings made;
  const std::string path = made.Make({.codec = DVR_MEDIA_CODEC_MJPEG, .pictures = 50});
  const struct {
    std::chrono::milliseconds stall;
    bool everyPicture;
  } cases[] = {{300ms, true}, {1500ms, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("a stall of " + std::to_string(c.stall.count()) + " ms");
    EngineProbe probe;
    probe.OnEveryFrame([&](int, const DeliveredFrame& frame) {
      if (frame.number == 10) std::this_thread::sleep_for(c.stall);
    });
    ASSERT_EQ(probe.Open(1, path), 1);
    ASSERT_TRUE(probe.WaitForNotice(1, DVR_ENGINE_FILE_END, 5s));
    const std::vector<DeliveredFrame> frames = probe.Frames(1);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().number, 49);
    EXPECT_EQ(frames.size() == 50u, c.everyPicture) << frames.size() << " pictures";
    for (size_t k = 1; k < frames.size(); ++k) EXPECT_GT(*frames[k].number, *frames[k - 1].number);
  }
}

}  // namespace
}  // namespace dvrengine::testing
