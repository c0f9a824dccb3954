// Recording stamps from the engine's stamps: kept while they run on, carried
// across a counter that wraps, and re-anchored to the time that passed when
// a stream restarts or leaps.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "recorder/src/write/stamp_rebaser.h"

namespace capturo::testing {
namespace {

TEST(StampRebaserTest, StampsFollowTheEngineUntilTheyJump) {
  struct Step {
    uint32_t engineStamp;
    uint32_t elapsedMs;
    uint32_t expected;
  };
  const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
      {"runs on", {{1000, 0, 0}, {1040, 40, 40}, {1080, 80, 80}}},
      {"spacing is the engine's, not arrival's", {{1000, 0, 0}, {1040, 500, 40}, {1080, 510, 80}}},
      {"counter wraps", {{0xFFFFFFF0u, 0, 0}, {0x20, 48, 48}, {0x50, 96, 96}}},
      {"sound a little behind the pictures", {{1000, 0, 0}, {1400, 400, 400}, {1300, 400, 300}, {1440, 440, 440}}},
      {"stream restarts at 0", {{50000, 0, 0}, {50040, 40, 40}, {100, 5000, 5000}, {140, 5040, 5040}}},
      {"stream leaps an hour", {{0, 0, 0}, {40, 40, 40}, {3600000, 80, 80}, {3600040, 120, 120}}},
      {"a gap of 10 s is a gap", {{0, 0, 0}, {10000, 10000, 10000}}},
      {"restart never goes behind what was written", {{0, 0, 0}, {9000, 100, 9000}, {5, 200, 9000}}},
  };
  for (const auto& [name, steps] : cases) {
    StampRebaser rebaser;
    for (const Step& step : steps) {
      EXPECT_EQ(rebaser.Next(step.engineStamp, step.elapsedMs), step.expected) << name << " at " << step.engineStamp;
    }
  }
}

}  // namespace
}  // namespace capturo::testing
