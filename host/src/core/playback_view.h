// What the playback library shows its host: the pictures of every play slot
// and of the download (through its one display callback, which tells slots
// apart by their caption), and the latest frame report of each (through its
// play callback: file, position, time stamp, progress, picture size). Both
// callbacks run on the engine's threads; the host reads on its own thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/mutex.h"
#include "dvr/rewindor.h"
#include "host/src/core/picture_board.h"

namespace dvrview {

// A slot's last frame report.
struct PlayFrame {
  uint64_t reports = 0;       // frame reports so far
  std::string file;           // the file it comes from
  uint32_t positionSeconds = 0;  // from the file's first picture
  int progress = 0;           // percent of the play range (of the download for 17)
  int downloadPart = 0;       // the download's part (17 only)
  int width = 0;
  int height = 0;
  SYSTEMTIME stamp{};         // the device time of the last picture
};

class PlaybackView {
 public:
  static constexpr int kIndexes = REWINDOR_DOWNLOAD_INDEX + 1;  // 1..16 play slots, 17 the download

  PlaybackView() = default;
  PlaybackView(const PlaybackView&) = delete;
  PlaybackView& operator=(const PlaybackView&) = delete;

  // The callback pairs to register with the playback library.
  RewindorDisplayCallbackPair DisplayPair() { return {&OnDisplay, this}; }
  RewindorPlayCallbackPair PlayPair() { return {&OnPlay, this}; }

  // Tells the view that slot index now has this record (host thread, before
  // its pictures start): its pictures are known by the record's caption, and
  // what the slot showed before is forgotten. The download slot (17), whose
  // record the host never sees, is known by its caption's text.
  void Begin(int index, const RewindorPlaySlot* slot);

  PictureBoard& pictures() { return pictures_; }
  const PictureBoard& pictures() const { return pictures_; }
  std::optional<PlayFrame> LastFrame(int index) const;
  // The files the library could not open since the last call (host thread).
  std::vector<std::string> TakeOpenFailures();

 private:
  static int OnDisplay(void* user, const DvrDisplayRecord* record);
  static void OnPlay(void* user, int index, int code, void* record);
  int IndexOfCaption(const char* caption) const;

  PictureBoard pictures_;
  // The caption address of each slot's record: only compared, never read.
  std::array<std::atomic<const char*>, kIndexes> captions_{};
  mutable dvr::Mutex mutex_;
  std::array<std::optional<PlayFrame>, kIndexes> frames_ GUARDED_BY(mutex_);
  std::vector<std::string> openFailures_ GUARDED_BY(mutex_);
};

}  // namespace dvrview
