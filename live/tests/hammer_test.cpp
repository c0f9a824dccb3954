// 16 sessions under fire: engine threads report losses, warnings and pictures
// while the host logs sessions out and in again and the reconnect worker logs
// lost sessions back in. Run under ThreadSanitizer and AddressSanitizer: no
// race, no use after free, no leak, and every session ends free.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "live/tests/support/live_fixture.h"
#include "live/tests/support/manual_clock.h"

namespace onwatch::testing {
namespace {

class HammerTest : public LiveLibraryTest {
 protected:
  std::shared_ptr<Clock> MakeClock() override { return std::make_shared<ManualClock>(/*autoAdvance=*/true); }
};

TEST_F(HammerTest, SixteenSessionsSurviveLossesLogoutsAndReconnections) {
  for (int i = 1; i <= 16; ++i) ASSERT_EQ(LoginDevice("10.60.0." + std::to_string(i), i % 2 ? 7 : 2), i);
  for (int i = 1; i <= 16; ++i) StartRun(static_cast<unsigned char>(i), nullptr, nullptr);

  std::atomic<bool> stop{false};
  std::vector<std::thread> engineThreads;
  for (int t = 0; t < 4; ++t) {
    engineThreads.emplace_back([&, t] {
      std::mt19937 random(t);
      DvrLiveImage picture{};
      picture.width = 352;
      picture.height = 240;
      while (!stop) {
        int session = 1 + static_cast<int>(random() % 16);
        int what = static_cast<int>(random() % 8);
        engine.Deliver(session, [&](const DvrLiveCallbacks& callbacks) {
          if (what == 0) {
            callbacks.getCallError(session, -1 - static_cast<long>(random() % 2), 0, 0);
          } else if (what == 1) {
            callbacks.getCallError(session, -3, 0, 0);
          } else if (what == 2) {
            callbacks.getCallError(session, -4, 0, 0);
          } else {
            callbacks.getRawImage(static_cast<unsigned char>(session), reinterpret_cast<long>(&picture), 0);
          }
        });
      }
    });
  }

  std::mt19937 random(99);
  for (int round = 0; round < 300; ++round) {
    int session = 1 + static_cast<int>(random() % 16);
    if (GetLoginParams(static_cast<unsigned char>(session)) != nullptr) Logout(static_cast<unsigned char>(session));
    int again = LoginDevice("10.60.1." + std::to_string(session), 7);
    if (again > 0) StartRun(static_cast<unsigned char>(again), nullptr, nullptr);
    if (round % 16 == 0) window.Take();
  }
  stop = true;
  for (std::thread& thread : engineThreads) thread.join();

  LiveDllClose();
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(GetLoginParams(static_cast<unsigned char>(i)), nullptr);
}

}  // namespace
}  // namespace onwatch::testing
