// The picture and recording information messages: at most one of each kind
// every 2 seconds over all sessions, carrying the record of whichever session
// came first after each period.
#include <gtest/gtest.h>

#include <functional>

#include "live/tests/frames/support/picture_fixture.h"
#include "live/tests/support/manual_clock.h"

namespace onwatch::testing {
namespace {

using std::chrono::milliseconds;

class InfoThrottleTest : public PictureTest {
 protected:
  std::shared_ptr<Clock> MakeClock() override { return clock; }
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

  // The lParams of the frame information messages of kind wParam posted so far.
  std::vector<LPARAM> Posted(WPARAM wParam) {
    std::vector<LPARAM> lParams;
    for (const auto& msg : window.Take()) {
      if (msg.message == ONWATCH_MSG_FRAME_INFO && msg.wParam == wParam) lParams.push_back(msg.lParam);
    }
    return lParams;
  }
};

TEST_F(InfoThrottleTest, OneMessageOfEachKindEveryTwoSecondsForAllSessions) {
  const int first = StartDevice(7);
  const int second = StartDevice(7);
  char data[8] = {};
  DvrLiveBits bits{};
  bits.recordingData = data;
  bits.dataKind = 1;
  bits.signalPresent = 1;

  struct Kind {
    WPARAM wParam;
    std::function<void(int)> deliver;
    std::function<LPARAM(int)> record;
  };
  const Kind kinds[] = {
      {1, [&](int n) { ASSERT_TRUE(Show(n, Picture())); },
       [&](int n) { return reinterpret_cast<LPARAM>(&Record(n).imageInfo); }},
      {2, [&](int n) { ASSERT_TRUE(DeliverBits(n, bits)); },
       [&](int n) { return reinterpret_cast<LPARAM>(&Record(n).bitsInfo); }},
  };
  const DvrCallbackPair display = sink.Pair();
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.wParam);
    // StartRun resets the timers: nothing within the first 2 seconds.
    StartRun(static_cast<unsigned char>(first), &display, nullptr);
    kind.deliver(first);
    clock->Advance(milliseconds(1999));
    kind.deliver(second);
    EXPECT_TRUE(Posted(kind.wParam).empty());
    clock->Advance(milliseconds(1));
    kind.deliver(second);
    kind.deliver(first);
    EXPECT_EQ(Posted(kind.wParam), std::vector<LPARAM>{kind.record(second)}) << "the first after the period";
    clock->Advance(milliseconds(1999));
    kind.deliver(first);
    EXPECT_TRUE(Posted(kind.wParam).empty());
    clock->Advance(milliseconds(1));
    kind.deliver(first);
    EXPECT_EQ(Posted(kind.wParam), std::vector<LPARAM>{kind.record(first)});
    clock->Advance(milliseconds(5000));
  }
}

TEST_F(InfoThrottleTest, NothingIsPostedWithoutAWindow) {
  const int n = StartDevice(7);
  LiveRegisterMsgHwnd(nullptr);
  clock->Advance(milliseconds(3000));
  ASSERT_TRUE(Show(n, Picture()));
  LiveRegisterMsgHwnd(window.hwnd());
  EXPECT_TRUE(Posted(1).empty());
  // The period was not used up by the picture that had no window to go to.
  ASSERT_TRUE(Show(n, Picture()));
  EXPECT_EQ(Posted(1).size(), 1u);
}

}  // namespace
}  // namespace onwatch::testing
