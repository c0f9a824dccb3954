// Which slots are shown and which one slot has its audio on, switched per slot
// in the engine, and the volume settings the host sets. Host thread.
#pragma once

#include <cstdint>

#include "playback/src/player.h"

namespace rewindor {

void SwitchDisplay(Player& player, uint8_t add, uint8_t remove, uint8_t index, bool withAudio);
void SwitchAudio(Player& player, uint8_t index, bool on, bool setDefault);
int HasAudio(Player& player, int index);

}  // namespace rewindor
