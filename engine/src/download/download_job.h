// One download: its fetch thread, and the player that shows it in the
// download slot (index 17) while it arrives, made when it is first shown.
//
// Locks: playerMutex_ guards the player pointer only; nothing is called back
// while it is held.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/src/download/download_progress.h"
#include "engine/src/download/download_params.h"
#include "engine/src/net/timeouts.h"
#include "engine/src/playback/player.h"

namespace dvrengine {

class DownloadJob {
 public:
  static constexpr int kIndex = 17;

  DownloadJob(DownloadParams params, Timeouts timeouts, int pixelFormat, const PlaybackCallbackTable& callbacks);
  ~DownloadJob();  // stops
  DownloadJob(const DownloadJob&) = delete;
  DownloadJob& operator=(const DownloadJob&) = delete;

  // false when no thread can be had.
  bool Start();
  // Ends the fetch and the player and waits for both; from one of their own
  // callbacks it only asks, and the destructor joins.
  void Stop();
  bool OnOwnThread() const;

  // The download stream's play control, its move to the start, its display.
  // Without a player (never shown) they are taken and do nothing.
  void Command(const PlayCommand& command);
  void Rewind();
  bool SetDisplay(int mode);
  std::optional<DvrEnginePlayerStats> Stats();

 private:
  void Fetch();
  // The player, made (and started) when asked for and not there yet.
  std::shared_ptr<Player> PlayerFor(bool make, int displayMode);
  void Join();

  const DownloadParams params_;
  const Timeouts timeouts_;
  const int pixelFormat_;
  const PlaybackCallbackTable& callbacks_;
  const std::shared_ptr<DownloadProgress> progress_ = std::make_shared<DownloadProgress>();
  std::atomic<bool> stop_{false};
  std::atomic<std::thread::id> fetchThreadId_{};
  std::thread fetcher_;
  mutable std::mutex playerMutex_;
  std::shared_ptr<Player> player_;  // guarded by playerMutex_
};

}  // namespace dvrengine
