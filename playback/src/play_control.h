// Play control: starting a slot's play list and carrying the host's commands
// to the engine, with each slot's play state machine. The download slot (17)
// shares the machine; its commands reach the engine's download operations.
//
// All of it runs on the host's thread.
#pragma once

#include <cstdint>

#include "playback/src/player.h"

namespace rewindor {

int StartPlayList(Player& player, int index, HWND hwnd, const int32_t* audioSelect, int32_t volume,
                  int32_t* listPosition, int autoAdvance);
int Play(Player& player, int index);
int Pause(Player& player, int index);
int Rewind(Player& player, int index);
int Fast(Player& player, int index);
int Stop(Player& player, int index, int release);
int SetPosition(Player& player, int index, int32_t position);
int FlipImage(Player& player, int index, int mode);
int RequestSnapshot(Player& player, int index);
int GetStatus(Player& player, int index, uint8_t* state, uint8_t* previous, uint8_t* speed);
int RestorePreviousState(Player& player, int index);

}  // namespace rewindor
