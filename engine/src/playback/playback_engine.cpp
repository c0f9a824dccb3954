// The playback engine's operations.
#include "engine/src/playback/playback_engine.h"

#include <type_traits>
#include <utility>

#include "engine/src/download/download_params.h"
#include "engine/src/playback/file_open.h"
#include "engine/src/playback/open_params.h"
#include "engine/src/playback/playback_engine_table.h"

namespace dvrengine {

namespace {

// Carries out the operations on the play slots and the download, answering 1 for done and 0 for
// refused. Opening and closing take the old holder out of its place under a mutex and pass it to
// Retire, which stops it and adds its figures to finished_. Control calls borrow a shared pointer
// through Find or FindDownload, so a player closed meanwhile on another thread lives until the
// call is done. Slots count from 1, so slot n is slots_[n - 1].
bool ValidSlot(int index) { return index >= 1 && index <= PlaybackEngine::kPlaySlots; }

}  // namespace

PlaybackEngine::PlaybackEngine() : handle_{{&kPlaybackEngineTable}, this} {}

// Running players go first, since Stop waits for their threads; what callbacks had retired is then
// moved out under the lock and destroyed outside it.
PlaybackEngine::~PlaybackEngine() {
  for (int index = 1; index <= kPlaySlots; ++index) {
    if (std::shared_ptr<Player> player = Take(index)) player->Stop();
  }
  if (std::shared_ptr<DownloadJob> download = TakeDownload()) download->Stop();
  std::vector<std::shared_ptr<Player>> players;
  std::vector<std::shared_ptr<DownloadJob>> downloads;
  {
    std::lock_guard lock(retiredMutex_);
    players.swap(retiredPlayers_);
    downloads.swap(retiredDownloads_);
  }
  // Their threads have returned from the callbacks that stopped them; the
  // destructors join them.
  players.clear();
  downloads.clear();
}

PlaybackEngine* PlaybackEngine::From(DvrPlaybackEngine* com) {
  // The table's address serves as the type check; it must hold before the cast below, which relies
  // on com being the first member of Handle.
  if (com == nullptr || com->vtbl != &kPlaybackEngineTable) return nullptr;
  return reinterpret_cast<Handle*>(com)->owner;
}

std::shared_ptr<Player> PlaybackEngine::Find(int index) {
  if (!ValidSlot(index)) return nullptr;
  Slot& slot = slots_[static_cast<size_t>(index - 1)];
  std::lock_guard lock(slot.mutex);
  return slot.player;
}

std::shared_ptr<Player> PlaybackEngine::Take(int index) {
  if (!ValidSlot(index)) return nullptr;
  Slot& slot = slots_[static_cast<size_t>(index - 1)];
  std::lock_guard lock(slot.mutex);
  // Moving out leaves the slot null, so of two threads closing the same slot one gets the player
  // and the other nothing.
  return std::move(slot.player);
}

std::shared_ptr<DownloadJob> PlaybackEngine::TakeDownload() {
  std::lock_guard lock(downloadMutex_);
  return std::move(download_);
}

std::shared_ptr<DownloadJob> PlaybackEngine::FindDownload() {
  std::lock_guard lock(downloadMutex_);
  return download_;
}

void PlaybackEngine::Count(int index, const std::optional<DvrEnginePlayerStats>& done) {
  // finished_ has 18 entries, so slots 1 to 16 and the download at 17 use their index directly,
  // without the shift slots_ needs.
  if (!done || index < 0 || index >= static_cast<int>(finished_.size())) return;
  std::lock_guard lock(statsMutex_);
  finished_[static_cast<size_t>(index)] = Sum(finished_[static_cast<size_t>(index)].value_or(DvrEnginePlayerStats{}), *done);
}

// Must be called with no slot or download mutex held: Stop may wait for a thread that is inside a
// callback, and that callback may call the engine again.
template <typename T>
void PlaybackEngine::Retire(std::shared_ptr<T> held) {
  if (!held) return;
  const bool own = held->OnOwnThread();
  held->Stop();
  if constexpr (std::is_same_v<T, Player>) {
    Count(held->index(), held->Stats());
  } else {
    Count(DownloadJob::kIndex, held->Stats());
  }
  // On its own thread Stop cannot join, and dropping the last reference here would destroy the
  // player beneath code still running in it.
  if (!own) return;
  std::lock_guard lock(retiredMutex_);
  if constexpr (std::is_same_v<T, Player>) {
    retiredPlayers_.push_back(std::move(held));
  } else {
    retiredDownloads_.push_back(std::move(held));
  }
}

int PlaybackEngine::RegisterCallbacks(const DvrPlaybackCallbacks* callbacks) {
  if (callbacks == nullptr) return 0;
  callbacks_.Set(*callbacks);
  return 1;
}

int PlaybackEngine::OpenFile(int* slotIndex, const void* openRequest) {
  if (slotIndex == nullptr || !ValidSlot(*slotIndex)) return 0;
  const int index = *slotIndex;
  // What the slot played before is gone before anything new starts.
  Retire(Take(index));
  // The request is read after the slot was emptied, so a refused open still ends what was playing
  // there.
  std::optional<OpenParams> params = ReadOpenRequest(openRequest);
  if (!params) return 0;
  std::optional<PreparedFile> file = PrepareFile(*params);
  if (!file) return 0;
  const PlaybackSettings settings = settings_.Get();
  PlayerSetup setup;
  setup.index = index;
  setup.track = std::move(file->track);
  setup.range = file->range;
  setup.codec = file->codec;
  setup.truncated = file->truncated;
  setup.motion = Motion{params->backward, params->level};
  // Mode 3 is pictures with sound, 2 pictures alone.
  setup.displayMode = params->audio ? 3 : 2;
  setup.following = params->recording;
  setup.followIdleMs = settings.timeouts.requestMs;
  setup.pixelFormat = settings.pixelFormat;
  auto player = std::make_shared<Player>(std::move(setup), callbacks_);
  // Started before it enters the slot, so a failed start leaves the slot empty.
  if (!player->Start()) return 0;
  Slot& slot = slots_[static_cast<size_t>(index - 1)];
  std::shared_ptr<Player> replaced;
  {
    std::lock_guard lock(slot.mutex);
    replaced = std::exchange(slot.player, std::move(player));
  }
  Retire(std::move(replaced));  // opened twice at once from two threads
  return 1;
}

int PlaybackEngine::CloseFile(int slotIndex) {
  Retire(Take(slotIndex));
  return 1;
}

int PlaybackEngine::PlayControl(int slotIndex, int mode, int direction, int level) {
  std::shared_ptr<Player> player = Find(slotIndex);
  const std::optional<PlayCommand> command = DecodePlayCommand(mode, direction, level);
  if (!player || !command) return 0;
  player->Command(*command);
  return 1;
}

int PlaybackEngine::SwitchDisplay(int slotIndex, int displayMode) {
  std::shared_ptr<Player> player = Find(slotIndex);
  return player && player->SetDisplay(displayMode) ? 1 : 0;
}

// Position is in seconds and is accepted without a range check here, since Seek clamps it; a flip
// mode can be refused, and so is an unknown selector.
int PlaybackEngine::Adjust(int slotIndex, int selector, int value) {
  std::shared_ptr<Player> player = Find(slotIndex);
  if (!player) return 0;
  if (selector == DVR_ADJUST_POSITION) {
    player->Seek(value);
    return 1;
  }
  if (selector == DVR_ADJUST_FLIP) return player->SetFlip(value) ? 1 : 0;
  return 0;
}

int PlaybackEngine::StartDownload(const void* request, int size) {
  // As in OpenFile, the running download ends even when the new request turns out unreadable.
  Retire(TakeDownload());
  std::optional<DownloadParams> params = ReadDownloadRequest(request, size);
  if (!params) return 0;
  const PlaybackSettings settings = settings_.Get();
  auto job = std::make_shared<DownloadJob>(std::move(*params), settings.timeouts, settings.pixelFormat, callbacks_);
  if (!job->Start()) return 0;
  std::shared_ptr<DownloadJob> replaced;
  {
    std::lock_guard lock(downloadMutex_);
    replaced = std::exchange(download_, std::move(job));
  }
  Retire(std::move(replaced));
  return 1;
}

int PlaybackEngine::DownloadPlayControl(int mode, int direction, int level) {
  std::shared_ptr<DownloadJob> download = FindDownload();
  const std::optional<PlayCommand> command = DecodePlayCommand(mode, direction, level);
  if (!download || !command) return 0;
  download->Command(*command);
  return 1;
}

int PlaybackEngine::StopDownload() {
  Retire(TakeDownload());
  return 1;
}

int PlaybackEngine::DownloadAdjust() {
  std::shared_ptr<DownloadJob> download = FindDownload();
  if (!download) return 0;
  download->Rewind();
  return 1;
}

int PlaybackEngine::DownloadSwitchDisplay(int displayMode) {
  std::shared_ptr<DownloadJob> download = FindDownload();
  return download && download->SetDisplay(displayMode) ? 1 : 0;
}

// Adds what earlier holders of the index did to what the present one has done so far, so the
// figures run on across reopens. False means a bad index or one with no figures yet, and then
// stats is left untouched.
bool PlaybackEngine::Stats(int index, DvrEnginePlayerStats* stats) {
  if (stats == nullptr || index < 1 || index > DownloadJob::kIndex) return false;
  std::optional<DvrEnginePlayerStats> now;
  if (index == DownloadJob::kIndex) {
    if (std::shared_ptr<DownloadJob> download = FindDownload()) now = download->Stats();
  } else if (std::shared_ptr<Player> player = Find(index)) {
    now = player->Stats();
  }
  std::optional<DvrEnginePlayerStats> done;
  {
    std::lock_guard lock(statsMutex_);
    done = finished_[static_cast<size_t>(index)];
  }
  if (!now && !done) return false;
  *stats = Sum(done.value_or(DvrEnginePlayerStats{}), now.value_or(DvrEnginePlayerStats{}));
  return true;
}

}  // namespace dvrengine
