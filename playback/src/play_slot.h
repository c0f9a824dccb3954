// One play slot: the record the host reads and fills, the open request handed
// to the engine, and the play list the record points into. The slot owns every
// buffer its record points to; the record's list fields mirror the slot's own
// list, which stays the truth even if a host scribbles over the pointers.
//
// Threads: the host's thread creates, changes and frees a slot. While the
// slot's file is open, engine threads read the shown flag, the speed level and
// the current path, and write the four frame extras. The first two and the
// extras are therefore accessed atomically; the current path is written only
// while the file is closed (when the engine runs no callback for the slot).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "dvr/rewindor.h"

namespace rewindor {

class PlaySlot {
 public:
  // A play slot with entryCount empty play list entries (cut to 256).
  static std::unique_ptr<PlaySlot> ForPlayList(int entryCount, uint8_t kind, int32_t logId,
                                               int32_t selector);
  // The download slot: no play list, caption "Download".
  static std::unique_ptr<PlaySlot> ForDownload();

  // Only the two factories above make slots.
  class Passkey {
    friend class PlaySlot;
    Passkey() = default;
  };
  explicit PlaySlot(Passkey) {}
  PlaySlot(const PlaySlot&) = delete;
  PlaySlot& operator=(const PlaySlot&) = delete;

  RewindorPlaySlot& record() { return record_; }
  const RewindorPlaySlot& record() const { return record_; }
  RewindorOpenRequest& openRequest() { return request_; }

  // ---- Play list (host thread) ----
  int EntryCount() const { return static_cast<int>(entries_.size()); }
  // The path the host wrote into entry (empty outside the list).
  std::string_view EntryPath(int entry) const;
  // Removes an entry; later entries move one place forward.
  void RemoveEntry(int entry);
  int CurrentEntry() const { return record_.currentEntry; }
  void SetCurrentEntry(int entry) { record_.currentEntry = entry; }
  bool Loops() const { return record_.loop != 0; }

  // ---- State shared with engine threads ----
  std::string_view CurrentPath() const;
  // Host thread, only while the file is closed.
  void SetCurrentPath(std::string_view path);
  bool Shown() const;
  void SetShown(bool shown);
  uint8_t SpeedLevel() const;
  void SetSpeedLevel(uint8_t level);
  // Engine thread.
  void StoreFrameExtra(std::span<const int32_t, 4> extra);

  // ---- Plain state (host thread) ----
  bool IsOpen() const { return record_.open != 0; }
  // The current file has audio.
  bool HasAudio() const { return record_.noAudio == 0; }
  uint8_t State() const { return record_.playState; }
  void SetState(uint8_t state) { record_.playState = state; }
  // The state becomes `state` and the one it replaces becomes the previous state.
  void EnterState(uint8_t state);
  // Playing forward at normal speed, with no memory of a previous motion.
  void ResetMotion();

 private:
  struct Entry {
    RewindorListEntry node{};
    std::array<char, DVR_PATH_SIZE> path{};
  };

  // Mirrors the list into the record: count, first, last, entries[] and links.
  void PublishList();

  RewindorPlaySlot record_{};
  RewindorOpenRequest request_{};
  std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace rewindor
