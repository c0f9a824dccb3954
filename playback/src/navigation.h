// Moving a play slot through its play list: to the next or the previous
// file, to a file chosen by name, across files that are missing (dropped from
// the list) or cannot be played (skipped). Host thread.
#pragma once

#include "playback/src/player.h"

namespace rewindor {

// 1 when another file of the list now plays. *atLast (may be null) becomes 1
// when the slot was on its last entry and does not loop.
int PlayNextFile(Player& player, int index, bool restart, int* atLast);
// The same backward, keeping the slot's motion.
int PlayPreviousFile(Player& player, int index, int* atFirst);
int ChangeFile(Player& player, int index, const char* path, int* failed);
int IsFileInAnyList(Player& player, const char* path);

}  // namespace rewindor
