// Play control commands as the playback library sends them, (mode,
// direction, level), and what each asks of a player.
#pragma once

#include <optional>

namespace dvrengine {

inline constexpr int kHighestSpeedLevel = 4;

// The way a player runs: direction and speed level. Level n plays at 2^n
// times the recording's own pace: 1, 2, 4, 8, 16 both ways.
struct Motion {
  bool backward = false;
  int level = 0;

  int Speed() const { return 1 << level; }
  friend bool operator==(const Motion&, const Motion&) = default;
};

struct PlayCommand {
  enum Kind {
    kRun,           // (0, direction, level): run with motion
    kPause,         // (1, 255, 255)
    kStepForward,   // (2, 0, 255): one picture on, then paused
    kStepBackward,  // (2, 1, 255): one picture back, then paused
    kResume,        // (255, 255, 255): run again as before the pause
  };
  Kind kind = kRun;
  Motion motion;
};

// Nothing for a triple that is none of the commands (a level above 4, an
// unknown mode or direction).
std::optional<PlayCommand> DecodePlayCommand(int mode, int direction, int level);

}  // namespace dvrengine
