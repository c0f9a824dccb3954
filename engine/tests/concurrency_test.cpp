// Sixteen sessions at once through libOnwatch.so and this engine against one
// dvrsim: every session's pictures reach its own display callback while the
// others stream, configuration reads run beside them, and every session logs
// out cleanly. Runs under the thread sanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/tests/support/onwatch_host.h"
#include "engine/tests/support/sim_device.h"

namespace dvrengine::testing {
namespace {

using namespace std::chrono_literals;

class SixteenSessionsTest : public OnwatchHost {};

TEST_F(SixteenSessionsTest, EverySessionShowsItsPicturesWhileTheOthersStreamAndAsk) {
  SimDevice sim({"--type", "39", "--size", "64x48", "--fps", "10", "--threads", "128"});
  std::vector<int> sessions;
  for (int i = 0; i < 16; ++i) {
    const int n = LoginTo(sim.port(), kSimUser, kSimPassword, false, i + 1, i % 4 == 0);
    ASSERT_GT(n, 0) << i;
    sessions.push_back(n);
  }
  for (int n : sessions) Run(n);
  // Readers on host threads beside the engine's sixteen receiving threads.
  std::atomic<int> answered{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&, r] {
      for (int i = 0; i < 10; ++i) {
        DvrGeneralConfig general{};
        if (GetDeviceConfig(sessions[(r * 4 + i) % 16], ONWATCH_QUERY_GENERAL, nullptr, &general) == 1) ++answered;
      }
    });
  }
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(answered.load(), 40);
  for (int n : sessions) {
    EXPECT_TRUE(Eventually([&] { return display_.Count(n) >= 3; }, 20s)) << n;
  }
  for (int n : sessions) EXPECT_EQ(Logout(static_cast<unsigned char>(n)), 1);
  const size_t after = display_.Count(sessions.front());
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(display_.Count(sessions.front()), after);  // nothing after the logout
}

}  // namespace
}  // namespace dvrengine::testing
