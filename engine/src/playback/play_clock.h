// The pace of a player: from an anchor (a moment of the wall clock and the
// device time shown then) the play head runs at the motion's speed, forward
// or backward, and every frame is due when the play head reaches its time.
#pragma once

#include <chrono>
#include <cstdint>

#include "engine/src/playback/play_command.h"

namespace dvrengine {

class PlayClock {
 public:
  using Clock = std::chrono::steady_clock;

  void Anchor(Clock::time_point wall, int64_t timeMs, Motion motion) {
    wall_ = wall;
    timeMs_ = timeMs;
    motion_ = motion;
  }
  // The device time the play head is at.
  int64_t PlayheadAt(Clock::time_point now) const {
    const int64_t run = std::chrono::duration_cast<std::chrono::microseconds>(now - wall_).count() *
                        motion_.Speed() / 1000;
    return motion_.backward ? timeMs_ - run : timeMs_ + run;
  }
  // When the play head reaches timeMs (at once for a time it has passed).
  Clock::time_point DueOf(int64_t timeMs) const {
    const int64_t ahead = motion_.backward ? timeMs_ - timeMs : timeMs - timeMs_;
    if (ahead <= 0) return wall_;
    return wall_ + std::chrono::microseconds(ahead * 1000 / motion_.Speed());
  }

 private:
  Clock::time_point wall_{};
  int64_t timeMs_ = 0;
  Motion motion_;
};

}  // namespace dvrengine
