// A download's threads.
#include "engine/src/download/download_job.h"

#include "dvr/engine.h"
#include "engine/src/download/recording_fetch.h"
#include "engine/src/util/record_address.h"

namespace dvrengine {

// Runs a download on a fetch thread and, when it is to be seen, a player that plays the parts
// while they grow. Both share progress_: the fetch writes to it and the player gets it as its
// growth. Stop sets stop_ before it copies player_, and PlayerFor tests stop_ under the same lock,
// so no player can appear after Stop has looked. Control calls copy the player pointer under the
// lock and use it after release.
DownloadJob::DownloadJob(DownloadParams params, Timeouts timeouts, int pixelFormat,
                         const PlaybackCallbackTable& callbacks)
    : params_(std::move(params)), timeouts_(timeouts), pixelFormat_(pixelFormat), callbacks_(callbacks) {}

DownloadJob::~DownloadJob() {
  Stop();
  // Stop does not join when it runs on a player's thread; this call then waits for the fetch
  // thread, which uses the members. After an earlier join it does nothing.
  Join();
}

bool DownloadJob::Start() {
  // Shown from its start: the player waits for the first part's pictures.
  if (params_.show && !PlayerFor(true, 3)) return false;
  try {
    fetcher_ = std::thread([this] { Fetch(); });
  } catch (...) {
    return false;
  }
  return true;
}

void DownloadJob::Fetch() {
  // The thread stores its own id before any callback can run, so OnOwnThread knows it. Reading
  // fetcher_ instead could race with its assignment in Start.
  fetchThreadId_.store(std::this_thread::get_id());
  RecordingFetch fetch(
      params_, timeouts_, *progress_,
      [this](const std::string& text) {
        const DvrPlaybackCallbacks callbacks = callbacks_.Get();
        if (callbacks.getCallError != nullptr && !stop_.load()) {
          callbacks.getCallError(kIndex, DVR_ENGINE_DOWNLOAD_STATUS, RecordAddress(text.c_str()), 0);
        }
      },
      [this] { return stop_.load(); });
  fetch.Run();
  // Reached however Run ends, so the player learns that no more parts will come.
  progress_->Finish();
}

void DownloadJob::Stop() {
  stop_.store(true);
  std::shared_ptr<Player> player;
  {
    std::lock_guard lock(playerMutex_);
    player = player_;
  }
  // Called without playerMutex_, because a player callback that enters this job may need that
  // lock.
  if (player) player->Stop();
  if (!OnOwnThread()) Join();
}

void DownloadJob::Join() {
  if (fetcher_.joinable() && fetcher_.get_id() != std::this_thread::get_id()) fetcher_.join();
}

bool DownloadJob::OnOwnThread() const {
  if (fetchThreadId_.load() == std::this_thread::get_id()) return true;
  std::lock_guard lock(playerMutex_);
  return player_ && player_->OnOwnThread();
}

std::shared_ptr<Player> DownloadJob::PlayerFor(bool make, int displayMode) {
  std::lock_guard lock(playerMutex_);
  if (player_ || !make || stop_.load()) return player_;
  PlayerSetup setup;
  setup.index = kIndex;
  setup.track = std::make_unique<RecordingTrack>();
  setup.displayMode = displayMode;
  setup.growth = progress_;
  setup.pixelFormat = pixelFormat_;
  auto player = std::make_shared<Player>(std::move(setup), callbacks_);
  // player_ is set only after a successful start, so after a failure a later call can try again.
  if (!player->Start()) return nullptr;
  player_ = std::move(player);
  return player_;
}

void DownloadJob::Command(const PlayCommand& command) {
  if (std::shared_ptr<Player> player = PlayerFor(false, 0)) player->Command(command);
}

void DownloadJob::Rewind() {
  if (std::shared_ptr<Player> player = PlayerFor(false, 0)) player->Seek(0);
}

bool DownloadJob::SetDisplay(int mode) {
  if (mode != 0 && mode != 2 && mode != 3) return false;
  if (std::shared_ptr<Player> player = PlayerFor(mode != 0, mode)) player->SetDisplay(mode);
  return true;
}

std::optional<DvrEnginePlayerStats> DownloadJob::Stats() {
  std::shared_ptr<Player> player = PlayerFor(false, 0);
  if (!player) return std::nullopt;
  return player->Stats();
}

}  // namespace dvrengine
