// The play state machine and the commands it sends.
#include "playback/src/play_control.h"

#include "playback/src/navigation.h"
#include "playback/src/slot_files.h"

namespace rewindor {

namespace {

// A slot that takes motion commands: it exists and its file is open.
PlaySlot* OpenSlot(Player& player, int index) {
  PlaySlot* slot = player.slots().Get(index);
  return slot && slot->IsOpen() ? slot : nullptr;
}

// One of the two fast motions.
struct FastMotion {
  uint8_t state;          // the play state of the motion
  int direction;          // of its run command
  uint8_t firstLevel;     // the level of the first press
  PlayCommand step;       // what a press does while paused
};
constexpr FastMotion kFastForward{REWINDOR_STATE_FAST_FORWARD, 0, 1, kStepForwardCommand};
constexpr FastMotion kFastBackward{REWINDOR_STATE_FAST_BACKWARD, 1, 0, kStepBackwardCommand};

// One press of fast forward or fast backward: a step while paused, else one
// level faster. A level the engine refuses is taken back again (never below 1).
int SpeedUp(Player& player, int index, PlaySlot& slot, const FastMotion& motion) {
  if (slot.State() == motion.state && slot.SpeedLevel() >= REWINDOR_MAX_SPEED_LEVEL) return 0;
  if (slot.State() == REWINDOR_STATE_PAUSED) {
    player.engine().Control(index, motion.step);
    return 1;
  }
  if (slot.State() == motion.state) {
    slot.SetSpeedLevel(static_cast<uint8_t>(slot.SpeedLevel() + 1));
  } else {
    slot.record().playState = motion.state;
    slot.record().previousState = motion.state;
    slot.SetSpeedLevel(motion.firstLevel);
  }
  if (player.engine().Control(index, PlayCommand::Run(motion.direction, slot.SpeedLevel())) == 1) return 1;
  if (slot.SpeedLevel() > 1) slot.SetSpeedLevel(static_cast<uint8_t>(slot.SpeedLevel() - 1));
  return 0;
}

// The command that resumes the motion a pause interrupted.
PlayCommand ResumeCommandFor(uint8_t state, uint8_t level) {
  switch (state) {
    case REWINDOR_STATE_PLAYING: return PlayCommand::Run(0, 0);
    case REWINDOR_STATE_FAST_FORWARD: return PlayCommand::Run(0, level);
    case REWINDOR_STATE_FAST_BACKWARD: return PlayCommand::Run(1, level);
    default: return kResumeCommand;
  }
}

}  // namespace

int StartPlayList(Player& player, int index, HWND hwnd, const int32_t* audioSelect, int32_t volume,
                  int32_t* listPosition, int autoAdvance) {
  PlaySlot* slot = player.slots().GetPlay(index);
  if (!slot || slot->EntryCount() == 0) return 0;
  player.window().ReplaceWith(hwnd);
  AudioRouting& audio = player.audio();
  const int heardBefore = audio.currentIndex;
  const bool claimsAudio = audioSelect && *audioSelect != 0 && heardBefore != index;
  if (claimsAudio) audio.currentIndex = index;
  if (autoAdvance) {
    slot->SetCurrentEntry(listPosition ? *listPosition : 0);
    slot->record().autoAdvance = 1;
    player.process().SetVolume(volume);
  }
  // A file still open is closed first: the engine never gets a second open
  // for a slot, and the current path changes only while no callback reads it.
  CloseSlotFile(player, *slot, index);

  // Shown before the engine opens the file: the engine may hand over the
  // first pictures before the open returns, and a slot not yet shown would
  // leave them out of the display (on a busy machine, the start of the play).
  // A start that plays nothing releases the slot, flag and all.
  slot->SetShown(true);
  const int entry = slot->CurrentEntry();
  bool opened = false;
  if (entry >= 0 && entry < slot->EntryCount()) {
    slot->SetCurrentPath(slot->EntryPath(entry));
    opened = OpenSlotFile(player, *slot, index, true);
  }
  const bool playing = opened || (autoAdvance && PlayNextFile(player, index, true, nullptr));
  // The selection takes the audio only when the file opened with it; a file
  // opened silent leaves the audio index with the slot still heard, so that
  // the host can switch that one off.
  if (claimsAudio && audio.currentIndex == index &&
      !(playing && slot->openRequest().audioMode == REWINDOR_AUDIO_ON)) {
    audio.currentIndex = heardBefore;
  }
  if (playing) {
    if (!opened && listPosition) *listPosition = slot->CurrentEntry();
    return 1;
  }
  ReleaseSlot(player, index);
  return 0;
}

int Play(Player& player, int index) {
  PlaySlot* slot = player.slots().Get(index);
  if (!slot) return 0;
  // The download is told every time; a play slot only when it is not playing.
  if (index == REWINDOR_DOWNLOAD_INDEX || slot->State() != REWINDOR_STATE_PLAYING) {
    slot->ResetMotion();
    player.engine().Control(index, PlayCommand::Run(0, 0));
  }
  return 1;
}

int Pause(Player& player, int index) {
  PlaySlot* slot = OpenSlot(player, index);
  if (!slot) return 0;
  RewindorPlaySlot& record = slot->record();
  switch (record.playState) {
    case REWINDOR_STATE_PAUSED:
      record.playState = record.previousState;
      player.engine().Control(index, ResumeCommandFor(record.previousState, slot->SpeedLevel()));
      return 1;
    case REWINDOR_STATE_AT_END:
    case REWINDOR_STATE_ERROR:
      return 0;
    default:
      slot->EnterState(REWINDOR_STATE_PAUSED);
      player.engine().Control(index, kPauseCommand);
      return 1;
  }
}

int Rewind(Player& player, int index) {
  PlaySlot* slot = OpenSlot(player, index);
  if (!slot || slot->State() == REWINDOR_STATE_AT_START) return 0;
  return SpeedUp(player, index, *slot, kFastBackward);
}

int Fast(Player& player, int index) {
  PlaySlot* slot = OpenSlot(player, index);
  if (!slot || slot->State() == REWINDOR_STATE_AT_END || slot->State() == REWINDOR_STATE_ERROR) return 0;
  return SpeedUp(player, index, *slot, kFastForward);
}

int Stop(Player& player, int index, int release) {
  PlaySlot* slot = player.slots().Get(index);
  if (!slot) return 0;
  if (release) {
    ReleaseSlot(player, index);
  } else {
    slot->EnterState(REWINDOR_STATE_STOPPED);
    player.engine().Control(index, kPauseCommand);
    player.engine().Rewind(index);
  }
  return 1;
}

int SetPosition(Player& player, int index, int32_t position) {
  if (!player.slots().GetPlay(index)) return 0;
  return player.engine().Adjust(index, DVR_ADJUST_POSITION, position);
}

int FlipImage(Player& player, int index, int mode) {
  if (!player.slots().GetPlay(index)) return 0;
  return player.engine().Adjust(index, DVR_ADJUST_FLIP, mode) == 1 ? 1 : 0;
}

int RequestSnapshot(Player& player, int index) {
  PlaySlot* slot = player.slots().GetPlay(index);
  if (!slot) return 0;
  slot->record().snapshotRequest = 1;
  return 1;
}

int GetStatus(Player& player, int index, uint8_t* state, uint8_t* previous, uint8_t* speed) {
  const PlaySlot* slot = player.slots().Get(index);
  if (!slot) return 0;
  if (state) *state = slot->State();
  if (previous) *previous = slot->record().previousState;
  if (speed) *speed = slot->SpeedLevel();
  return 1;
}

int RestorePreviousState(Player& player, int index) {
  PlaySlot* slot = player.slots().Get(index);
  if (!slot) return 0;
  slot->SetState(slot->record().previousState);
  return 1;
}

}  // namespace rewindor
