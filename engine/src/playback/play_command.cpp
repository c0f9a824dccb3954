// Decoding play control triples.
#include "engine/src/playback/play_command.h"

namespace dvrengine {

// Turns a control triple into a command, refusing it whole when one field does not fit the mode.
// Fields a mode does not use must be 255: (0, 1, 3) runs backward at 8 times, while (2, 0, 0)
// gives nothing.
std::optional<PlayCommand> DecodePlayCommand(int mode, int direction, int level) {
  switch (mode) {
    case 0:
      if ((direction != 0 && direction != 1) || level < 0 || level > kHighestSpeedLevel) return std::nullopt;
      return PlayCommand{PlayCommand::kRun, Motion{direction == 1, level}};
    case 1:
      if (direction != 255 || level != 255) return std::nullopt;
      return PlayCommand{PlayCommand::kPause, {}};
    case 2:
      if ((direction != 0 && direction != 1) || level != 255) return std::nullopt;
      return PlayCommand{direction == 0 ? PlayCommand::kStepForward : PlayCommand::kStepBackward, {}};
    case 255:
      if (direction != 255 || level != 255) return std::nullopt;
      return PlayCommand{PlayCommand::kResume, {}};
    default:
      return std::nullopt;
  }
}

}  // namespace dvrengine
