// Initialising and closing the library.
#include "playback/src/library.h"

#include "playback/src/slot_files.h"

namespace rewindor {

namespace {
// Handed to the engine at registration, in the engine's order.
const DvrPlaybackCallbacks kEngineCallbacks = {QIVPB_GetRawAudio, QIVPB_GetRawImage, QIVPB_GetCallError};
}  // namespace

Library& Library::Instance() {
  static Library library;
  return library;
}

int Library::Initialise(HMODULE databaseModule, DvrPlaybackEngine* engine) {
  if (!process_.audioSettings) process_.audioSettings = dvr::AudioOutput::Create();
  if (player_) return 1;

  FaultyFileMarker faultyFiles = FaultyFileMarker::FromModule(databaseModule);
  RecorderLink recorder = RecorderLink::Load();
  if (engine) process_.keptEngine = engine;
  EngineLink link(process_.keptEngine);
  // A refused registration leaves nothing behind; the recorder module is
  // unloaded again with `recorder`.
  if (link.Present() && link.RegisterCallbacks(kEngineCallbacks) != 1) return 0;

  player_ = std::make_unique<Player>(link, faultyFiles, std::move(recorder), process_);
  gate_.Open(player_.get());
  return 1;
}

void Library::Close() {
  if (player_) {
    // From here on callbacks find no player, and none that found it still runs.
    gate_.Withdraw();
    for (int index = 1; index <= REWINDOR_PLAY_SLOTS; ++index) ReleaseSlot(*player_, index);
    // The download is left to the engine; its callbacks find no player.
    player_->slots().Take(REWINDOR_DOWNLOAD_INDEX);
    player_.reset();
  }
  if (process_.audioSettings) {
    process_.audioSettings->Close();
    process_.audioSettings.reset();
  }
  // The audio belonged to a slot that is gone.
  process_.audio.currentIndex = 0;
}

}  // namespace rewindor
