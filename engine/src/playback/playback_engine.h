// The playback engine: the object behind the playback operation table. It
// keeps a player per open play slot (1..16), the download (17), the
// options and the registered callbacks, and carries out each operation on
// the caller's thread.
//
// Locks: each slot and the download have their own mutex, held only to read
// or swap a pointer; none is held while a player or a download is stopped
// or while anything calls back.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "dvr/engine.h"
#include "engine/src/download/download_job.h"
#include "engine/src/playback/playback_settings.h"
#include "engine/src/playback/player.h"
#include "engine/src/util/guarded_value.h"

namespace dvrengine {

class PlaybackEngine {
 public:
  static constexpr int kPlaySlots = 16;

  PlaybackEngine();
  ~PlaybackEngine();  // closes every slot, stops the download, joins every thread
  PlaybackEngine(const PlaybackEngine&) = delete;
  PlaybackEngine& operator=(const PlaybackEngine&) = delete;

  DvrPlaybackEngine* com() { return &handle_.com; }
  // The engine behind an operation table pointer this library made; null otherwise.
  static PlaybackEngine* From(DvrPlaybackEngine* com);

  GuardedValue<PlaybackSettings>& settings() { return settings_; }

  // The operations, with the table's arguments.
  int RegisterCallbacks(const DvrPlaybackCallbacks* callbacks);
  int OpenFile(int* slotIndex, const void* openRequest);
  int CloseFile(int slotIndex);
  int PlayControl(int slotIndex, int mode, int direction, int level);
  int SwitchDisplay(int slotIndex, int displayMode);
  int Adjust(int slotIndex, int selector, int value);
  int StartDownload(const void* request, int size);
  int DownloadPlayControl(int mode, int direction, int level);
  int StopDownload();
  int DownloadAdjust();
  int DownloadSwitchDisplay(int displayMode);
  bool Stats(int index, DvrEnginePlayerStats* stats);

 private:
  struct Handle {
    DvrPlaybackEngine com;  // first: the table pointer the libraries see
    PlaybackEngine* owner;
  };
  struct Slot {
    std::mutex mutex;
    std::shared_ptr<Player> player;  // guarded by mutex
  };

  std::shared_ptr<Player> Find(int index);
  std::shared_ptr<Player> Take(int index);
  std::shared_ptr<DownloadJob> TakeDownload();
  std::shared_ptr<DownloadJob> FindDownload();
  // Stops what an index held; from its own callback it is kept until destroy joins it.
  template <typename T>
  void Retire(std::shared_ptr<T> held);

  Handle handle_;
  GuardedValue<PlaybackSettings> settings_;
  PlaybackCallbackTable callbacks_;
  std::array<Slot, kPlaySlots> slots_;
  std::mutex downloadMutex_;
  std::shared_ptr<DownloadJob> download_;  // guarded by downloadMutex_
  // Adds what a stopped player did to the figures of its index.
  void Count(int index, const std::optional<DvrEnginePlayerStats>& done);

  std::mutex statsMutex_;
  // What the players of each index that are gone did; guarded by statsMutex_.
  std::array<std::optional<DvrEnginePlayerStats>, kPlaySlots + 2> finished_{};
  std::mutex retiredMutex_;
  // Players and downloads stopped from their own callbacks: alive until destroy joins them.
  std::vector<std::shared_ptr<Player>> retiredPlayers_;      // guarded by retiredMutex_
  std::vector<std::shared_ptr<DownloadJob>> retiredDownloads_;  // guarded by retiredMutex_
};

}  // namespace dvrengine
