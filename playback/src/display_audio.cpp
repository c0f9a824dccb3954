// Showing, hiding and audio routing.
#include "playback/src/display_audio.h"

namespace rewindor {

namespace {

class DisplaySwitch {
 public:
  explicit DisplaySwitch(Player& player) : player_(player), audio_(player.audio()) {}

  void Send(int index, int mode) { player_.engine().SwitchDisplay(index, mode); }

  // The slot gets the audio if it has it already or nobody has it; otherwise
  // it is shown without.
  void GiveAudio(int index) {
    if (audio_.currentIndex == 0) audio_.currentIndex = index;
    Send(index, audio_.currentIndex == index ? REWINDOR_DISPLAY_VIDEO_AUDIO : REWINDOR_DISPLAY_VIDEO);
  }

  // Shows a hidden slot, with the audio when it has some and the caller wants it.
  void Show(int index, bool withAudio) {
    PlaySlot* slot = player_.slots().Get(index);
    if (!slot || slot->Shown()) return;
    slot->SetShown(true);
    const bool audible = index == REWINDOR_DOWNLOAD_INDEX || slot->HasAudio();
    if (audible && withAudio) {
      GiveAudio(index);
    } else {
      Send(index, REWINDOR_DISPLAY_VIDEO);
    }
  }

  void Hide(int index) {
    PlaySlot* slot = player_.slots().Get(index);
    if (!slot || !slot->Shown()) return;
    slot->SetShown(false);
    if (audio_.currentIndex == index) audio_.currentIndex = 0;
    Send(index, REWINDOR_DISPLAY_HIDE);
  }

  void ForEvery(void (DisplaySwitch::*action)(int, bool), bool withAudio) {
    for (int index = 1; index <= REWINDOR_DOWNLOAD_INDEX; ++index) (this->*action)(index, withAudio);
  }
  void HideEvery() {
    for (int index = 1; index <= REWINDOR_DOWNLOAD_INDEX; ++index) Hide(index);
  }

  // Shows one play slot and hides every other slot. The slot shown takes the
  // audio only when it is switched on with its audio: a silent one holding
  // the audio index would keep every later slot from getting it.
  void ShowAlone(int target) {
    for (int index = 1; index <= REWINDOR_PLAY_SLOTS; ++index) {
      PlaySlot* slot = player_.slots().Get(index);
      if (!slot) continue;
      if (index != target) {
        Hide(index);
      } else if (!slot->Shown()) {
        slot->SetShown(true);
        const bool audible = slot->HasAudio() && audio_.enabled;
        if (audible) audio_.currentIndex = index;
        Send(index, audible ? REWINDOR_DISPLAY_VIDEO_AUDIO : REWINDOR_DISPLAY_VIDEO);
      }
    }
    Hide(REWINDOR_DOWNLOAD_INDEX);
  }

  // The download alone is shown without touching the play slots; it is told
  // even when it is shown already.
  void ShowDownload(bool withAudio) {
    PlaySlot* slot = player_.slots().Get(REWINDOR_DOWNLOAD_INDEX);
    if (!slot) return;
    if (withAudio) {
      GiveAudio(REWINDOR_DOWNLOAD_INDEX);
    } else {
      Send(REWINDOR_DOWNLOAD_INDEX, REWINDOR_DISPLAY_VIDEO);
    }
    slot->SetShown(true);
  }

 private:
  Player& player_;
  AudioRouting& audio_;
};

}  // namespace

void SwitchDisplay(Player& player, uint8_t add, uint8_t remove, uint8_t index, bool withAudio) {
  if (index > REWINDOR_DOWNLOAD_INDEX) return;
  DisplaySwitch display(player);
  if (add) {
    if (index == 0) {
      display.ForEvery(&DisplaySwitch::Show, withAudio);
    } else {
      display.Show(index, withAudio);
    }
  } else if (remove || index == 0) {
    if (index == 0) {
      display.HideEvery();
    } else {
      display.Hide(index);
    }
  } else if (index == REWINDOR_DOWNLOAD_INDEX) {
    display.ShowDownload(withAudio);
  } else {
    display.ShowAlone(index);
  }
}

void SwitchAudio(Player& player, uint8_t index, bool on, bool setDefault) {
  if (index > REWINDOR_DOWNLOAD_INDEX) return;
  AudioRouting& audio = player.audio();
  if (index == 0 || setDefault) audio.enabled = on;
  if (index == 0) return;
  PlaySlot* slot = player.slots().Get(index);
  const bool isDownload = index == REWINDOR_DOWNLOAD_INDEX;
  if (on) {
    // The slot that had the audio keeps it in the engine until told otherwise.
    if (slot && (isDownload || slot->HasAudio())) {
      player.engine().SwitchDisplay(index, REWINDOR_DISPLAY_VIDEO_AUDIO);
      audio.currentIndex = index;
    }
  } else if (index == audio.currentIndex) {
    if (slot && (isDownload || slot->HasAudio())) player.engine().SwitchDisplay(index, REWINDOR_DISPLAY_VIDEO);
    // A missing play slot keeps its claim; the download's is dropped in any case.
    if (slot || isDownload) audio.currentIndex = 0;
  }
}

int HasAudio(Player& player, int index) {
  const PlaySlot* slot = player.slots().Get(index);
  return slot && slot->HasAudio() ? 1 : 0;
}

}  // namespace rewindor
