// Pictures of the open files: each decoded picture of a shown slot goes to
// the host's display callback in place, and the slot's frame info record
// (position, file, progress, size, time stamp) is kept up to date, with the
// play callback told when it changes. Engine threads.
#pragma once

#include "playback/src/player.h"

namespace rewindor {

void OnEngineFrame(Player& player, int index, const RewindorEngineFrame& frame);

}  // namespace rewindor
