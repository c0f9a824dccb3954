// The DVR status of pictures: the PTZ state of the channel shown and the
// status bit, each announced once per change, a refresh on request, and the
// channel label of DVRs that accept channel selection.
#include <gtest/gtest.h>

#include "live/tests/frames/support/picture_fixture.h"

namespace onwatch::testing {
namespace {

class DvrStatusTest : public PictureTest {
 protected:
  // Shows a picture with status; the wParams of the status messages it posted (4, 3).
  std::vector<WPARAM> ShowStatus(int n, int32_t status) {
    DvrLiveImage image = Picture();
    image.dvrStatus = status;
    EXPECT_TRUE(Show(n, image));
    std::vector<WPARAM> posted;
    for (const Posted& msg : window.Take()) {
      if (msg.message != ONWATCH_MSG_FRAME_INFO || msg.wParam < 3) continue;
      EXPECT_EQ(msg.lParam, n);
      posted.push_back(msg.wParam);
    }
    return posted;
  }
};

using Posted = std::vector<WPARAM>;

TEST_F(DvrStatusTest, EachChangeIsPostedOnce) {
  const int n = StartDevice(17);
  Kept(n).channels[3].cameraKind = 11;  // a PTZ camera on channel 3
  Kept(n).channels[5].cameraKind = 0;
  window.Take();
  struct Step {
    int32_t status;
    Posted posted;
    const char* why;
  };
  const Step steps[] = {
      {0x03, {4, 3}, "a PTZ channel, and the status bit clear"},
      {0x03, {}, "nothing changed"},
      {0xC0, {4}, "bit 7: no channel; bit 6 set"},
      {0xC0, {}, "bit 7 again"},
      {0x05, {4, 3}, "a plain channel after the PTZ one"},
      {0x05, {}, "nothing changed"},
      {0x43, {4}, "the PTZ channel again, bit 6 set"},
      {0x03, {3}, "bit 6 clear again"},
      {0x00, {4}, "channel 0 is no PTZ channel"},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(ShowStatus(n, step.status), step.posted) << step.why;
  }
  EXPECT_EQ(Record(n).login.ptzChannelFlag, 0);
  EXPECT_EQ(Record(n).login.currentChannel, 0);
  EXPECT_EQ(Record(n).dvrStatus, 1);
}

TEST_F(DvrStatusTest, ARefreshPostsThePtzStateAgain) {
  const int n = StartDevice(26);
  Kept(n).channels[2].cameraKind = 28;
  window.Take();
  EXPECT_EQ(ShowStatus(n, 0x42), Posted{4});
  EXPECT_EQ(Record(n).login.currentChannel, 2);
  EXPECT_EQ(ShowStatus(n, 0xC0), Posted{4});
  EXPECT_EQ(ShowStatus(n, 0xC0), Posted{}) << "bit 7 twice posts once";
  LiveUpdateStatus(static_cast<unsigned char>(n), 1);
  EXPECT_EQ(ShowStatus(n, 0xC0), Posted{}) << "only mode 0 asks for a refresh";
  LiveUpdateStatus(static_cast<unsigned char>(n), 0);
  EXPECT_EQ(Record(n).refreshRequest, 1);
  EXPECT_EQ(ShowStatus(n, 0xC0), Posted{4}) << "unless a refresh is asked for in between";
  EXPECT_EQ(Record(n).refreshRequest, 0);
  EXPECT_EQ(ShowStatus(n, 0xC0), Posted{});
}

TEST_F(DvrStatusTest, DvrsThatSelectChannelsLabelTheChannelShown) {
  const int n = StartDevice(18);
  Kept(n).channelSelect = 1;
  struct Case {
    int32_t status;
    const char* label;
  };
  for (const Case& c : {Case{0x05, "CH5"}, Case{0x15, "CH21"}, Case{0x45, ""}, Case{0x00, ""}}) {
    DvrLiveImage image = Picture();
    image.dvrStatus = c.status;
    ASSERT_TRUE(Show(n, image));
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(Text(shown[0].titleText), c.label) << c.status;
  }
}

TEST_F(DvrStatusTest, OnlyDvrsThatReportTheirStatusAreFollowed) {
  // Type 8 is no status DVR; type 31 with its title block shows titles instead;
  // a session without a display callback composes nothing.
  const int other = StartDevice(8);
  const int titled = StartDevice(31);
  const int quiet = StartDevice(17, false);
  for (int n : {other, titled, quiet}) {
    Kept(n).channels[3].cameraKind = 11;
    window.Take();
    EXPECT_EQ(ShowStatus(n, 0x03), Posted{}) << n;
    EXPECT_EQ(Record(n).dvrStatus, 0);
  }
  for (uint16_t type : {19, 20, 21, 27, 29, 30, 34, 36, 37}) {
    const int n = StartDevice(type);
    ASSERT_GT(n, 0);
    window.Take();
    EXPECT_EQ(ShowStatus(n, 0x00), Posted{3}) << "type " << type;
    Logout(static_cast<unsigned char>(n));
  }
}

}  // namespace
}  // namespace onwatch::testing
