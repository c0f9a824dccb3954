// A player's commands in words - what a person types, a script pipes in or a
// page sends - and carrying them out on a play slot: play, pause, step,
// back, fast, reverse, seek, next, previous, restart.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/src/core/play_slot.h"

namespace dvrview {

enum class PlayAction { kPlay, kPause, kStepForward, kStepBackward, kFast, kRewind, kSeek, kNext, kPrevious, kRestart };

struct PlayCommand {
  PlayAction action = PlayAction::kPlay;
  int seconds = 0;        // kSeek: the position, or the move when relative
  bool relative = false;  // kSeek: from the position shown now
};

// "play", "pause", "step", "back", "fast", "reverse", "seek S", "seek +S",
// "seek -S", "next", "previous", "restart"; nullopt for anything else.
std::optional<PlayCommand> ParsePlayCommand(std::string_view text);
// The command's word, as ParsePlayCommand reads it.
std::string PlayCommandText(const PlayCommand& command);
// The words ParsePlayCommand knows, for help texts.
const char* PlayCommandWords();

// Carries the command out: true when the library took it.
bool ApplyPlayCommand(PlaySlot& slot, const PlayCommand& command);

}  // namespace dvrview
