// A slot's file in the engine: opening the current file (its header, audio
// routing, the recording check and the time range offsets from its index),
// closing it, and releasing a slot.
#pragma once

#include "playback/src/player.h"

namespace rewindor {

// Opens the slot's current file in the engine. restart: start at normal
// speed forward; otherwise keep the slot's motion. A file that cannot be
// read, lacks the index a time range needs, or is refused by the engine is
// marked faulty; the last two are also reported to the play callback.
bool OpenSlotFile(Player& player, PlaySlot& slot, int index, bool restart);

// Closes the slot's file in the engine if it is open. Afterwards no engine
// callback for the slot runs.
void CloseSlotFile(Player& player, PlaySlot& slot, int index);

// Releases slot index (1..17): it gives up the audio, its file is closed and
// the slot is freed. Nothing happens for an empty slot.
void ReleaseSlot(Player& player, int index);

}  // namespace rewindor
