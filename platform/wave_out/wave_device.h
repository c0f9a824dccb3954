// One open wave-out device: the buffers queued on it, in the order they were
// written, and how they complete. Both players (ALSA and the fake) share this
// logic; they differ only in when a buffer counts as played.
//
// Buffers complete strictly in the order they were written, each exactly
// once: by its player once played, or by a reset. WOM_DONE is raised for each
// without any lock held, on the thread that completed it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "common/mutex.h"
#include "dvr/platform.h"
#include "platform/wave_out/wave_player.h"

namespace dvrplatform {

struct WaveCallback {
  DvrWaveOutProc proc = nullptr;  // none for CALLBACK_NULL
  DWORD_PTR instance = 0;         // the opener's value, passed back with every message
};

class WaveOutDevice : public std::enable_shared_from_this<WaveOutDevice> {
 public:
  WaveOutDevice(HWAVEOUT handle, const WAVEFORMATEX& format, WaveCallback callback,
                std::unique_ptr<WavePlayer> player);
  ~WaveOutDevice();
  WaveOutDevice(const WaveOutDevice&) = delete;
  WaveOutDevice& operator=(const WaveOutDevice&) = delete;

  // Hands the device to its player and raises WOM_OPEN.
  void Start();

  HWAVEOUT Handle() const { return handle_; }
  const WAVEFORMATEX& Format() const { return format_; }

  // ---- The caller's side (any thread). Results are the waveOut* results.
  MMRESULT Prepare(WAVEHDR& header);
  MMRESULT Unprepare(WAVEHDR& header);
  MMRESULT Write(WAVEHDR& header);
  MMRESULT Reset();
  // WAVERR_STILLPLAYING while buffers are queued; otherwise stops the player
  // (no callback runs after this returns) and raises WOM_CLOSE.
  MMRESULT Close();
  MMRESULT SetVolume(DWORD volume);
  MMRESULT GetVolume(DWORD& volume) const;

  // ---- The player's side.
  struct Taken {
    uint64_t sequence;  // names the buffer in CompleteThrough
    uint64_t resets;    // Resets() when it was taken
    std::size_t bytes;  // its samples, now in the caller's vector
  };
  // Waits up to timeout (none: no limit) or until stop for a queued buffer
  // not handed out yet, marks it handed out and copies its samples, volume
  // applied, into samples. The vector only grows, so a steady stream
  // allocates nothing.
  std::optional<Taken> TakeNext(std::vector<std::byte>& samples, std::stop_token stop,
                                std::optional<std::chrono::milliseconds> timeout);
  // Counts resets, so that a player knows when to discard what it holds.
  uint64_t Resets() const;
  // Completes every queued buffer up to and including sequence.
  void CompleteThrough(uint64_t sequence);
  // Completes up to count of the oldest queued buffers; how many it did.
  std::size_t CompleteOldest(std::size_t count);
  std::size_t QueuedCount() const;

 private:
  struct Queued {
    WAVEHDR* header;
    uint64_t sequence;
    bool handedOut;
  };

  bool IsQueuedLocked(const WAVEHDR& header) const REQUIRES(mutex_);
  // Removes the oldest buffer if it passes `take`; marks it done. Returns it.
  template <class Predicate>
  WAVEHDR* PopOldestIf(Predicate take);
  void Raise(UINT message, DWORD_PTR param1) const;

  // Immutable after construction.
  const HWAVEOUT handle_;
  const WAVEFORMATEX format_;
  const WaveCallback callback_;

  mutable dvr::Mutex mutex_;
  dvr::StoppableCondVar changed_;  // a buffer was queued, or a reset
  // Oldest first. A vector keeps its storage as buffers come and go, and room
  // for a typical ring is reserved at open, so writing allocates nothing.
  std::vector<Queued> queue_ GUARDED_BY(mutex_);
  uint64_t nextSequence_ GUARDED_BY(mutex_) = 1;
  uint64_t resets_ GUARDED_BY(mutex_) = 0;
  bool closed_ GUARDED_BY(mutex_) = false;
  std::atomic<DWORD> volume_{0xFFFFFFFFu};

  // Declared last so that it stops before the members it uses go away.
  const std::unique_ptr<WavePlayer> player_;
};

}  // namespace dvrplatform
