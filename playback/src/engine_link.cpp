// Engine operations, with the index routing between play slots and the download.
#include "playback/src/engine_link.h"

namespace rewindor {

// Turns each operation into at most one call through the engine's function table. Close, Control,
// SwitchDisplay and Rewind choose between two entries by index; the download entries take no
// index, so 17 itself is not passed on there.
int EngineLink::RegisterCallbacks(const DvrPlaybackCallbacks& callbacks) {
  return engine_ ? engine_->vtbl->registerCallbacks(engine_, &callbacks) : 0;
}

int EngineLink::OpenFile(int index, const RewindorOpenRequest& request) {
  if (!engine_) return 0;
  // The engine takes the index by pointer, so it gets a local copy; anything written to it is
  // dropped on return.
  int slotIndex = index;
  return engine_->vtbl->openFile(engine_, &slotIndex, &request, 0, 0);
}

void EngineLink::Close(int index) {
  if (!engine_) return;
  if (index == REWINDOR_DOWNLOAD_INDEX) {
    engine_->vtbl->stopDownload(engine_);
  } else {
    engine_->vtbl->closeFile(engine_, index);
  }
}

int EngineLink::Control(int index, PlayCommand command) {
  if (!engine_) return 0;
  if (index == REWINDOR_DOWNLOAD_INDEX) {
    // Pause, for example, goes out as (1, 255, 255, 0) here and as (index, 1, 255, 255) for a play
    // slot.
    return engine_->vtbl->downloadPlayControl(engine_, command.mode, command.direction, command.level, 0);
  }
  return engine_->vtbl->playControl(engine_, index, command.mode, command.direction, command.level);
}

void EngineLink::SwitchDisplay(int index, int displayMode) {
  if (!engine_) return;
  if (index == REWINDOR_DOWNLOAD_INDEX) {
    engine_->vtbl->downloadSwitchDisplay(engine_, displayMode, 0, 0, 0);
  } else {
    engine_->vtbl->switchDisplay(engine_, index, displayMode);
  }
}

void EngineLink::Rewind(int index) {
  if (!engine_) return;
  if (index == REWINDOR_DOWNLOAD_INDEX) {
    engine_->vtbl->downloadAdjust(engine_, 0, 0, 0, 0);
  } else {
    engine_->vtbl->adjust(engine_, index, DVR_ADJUST_POSITION, 0, 0, 0);
  }
}

int EngineLink::Adjust(int index, int selector, int value) {
  // There is no routing here, so the caller must keep 17 away from this call.
  return engine_ ? engine_->vtbl->adjust(engine_, index, selector, value, 0, 0) : 0;
}

int EngineLink::StartDownload(const RewindorDownloadRequest& request) {
  if (!engine_) return 0;
  return engine_->vtbl->startDownload(engine_, &request, static_cast<int>(sizeof request), 0, 0);
}

}  // namespace rewindor
