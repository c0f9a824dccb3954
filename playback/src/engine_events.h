// The engine's status callback and the host's answer to it. Status texts for
// play slots (end, start, error of a file) and for the repair channel become
// window messages on the engine's thread; the host answers slot events with
// PlaybackHandleError on its own thread, where the slot moves on, stops or
// is released.
#pragma once

#include "playback/src/player.h"

namespace rewindor {

// Engine thread: a status callback for index 1..18.
void OnEngineStatus(Player& player, long index, long type, const char* text);

// Host thread: the host's answer to a slot event. 1 when it acted.
int HandleSlotEvent(Player& player, int index, int type);

}  // namespace rewindor
