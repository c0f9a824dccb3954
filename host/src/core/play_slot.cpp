// Driving a play slot through the playback library's exports.
#include "host/src/core/play_slot.h"

#include <atomic>
#include <cstring>

#include "host/src/core/field_text.h"
#include "host/src/core/host_error.h"

namespace dvrview {

const char* PlayStateName(int state) {
  switch (state) {
    case REWINDOR_STATE_PLAYING: return "playing";
    case REWINDOR_STATE_PAUSED: return "paused";
    case REWINDOR_STATE_FAST_FORWARD: return "fast forward";
    case REWINDOR_STATE_FAST_BACKWARD: return "backward";
    case REWINDOR_STATE_AT_START: return "at the start";
    case REWINDOR_STATE_AT_END: return "at the end";
    case REWINDOR_STATE_ERROR: return "error";
    case REWINDOR_STATE_STOPPED: return "stopped";
    default: return "unknown";
  }
}

// The order of the tests matters. Status() leaves state and speed at 0 for a released slot, so
// that case is taken first. A speed of -4 gives "4x backward"; only a speed of 0 falls through to
// the state's name, such as "paused".
std::string MotionText(const PlayStatus& status) {
  if (status.released) return "ended";
  if (status.speed > 0) return std::to_string(status.speed) + "x forward";
  if (status.speed < 0) return std::to_string(-status.speed) + "x backward";
  return PlayStateName(status.state);
}

// The list, path and caption checks all come before PlaybackInitial takes a slot. The destructor
// does not run when a constructor throws, so a check failing after that call would leave the slot
// taken.
PlaySlot::PlaySlot(const RewindorApi& rewindor, PlaybackView& view, const PlayListRequest& request)
    : rewindor_(rewindor), view_(view) {
  if (request.files.empty()) throw HostError("no file to play");
  if (request.files.size() > REWINDOR_MAX_LIST_ENTRIES) {
    throw HostError("a play list holds at most " + std::to_string(REWINDOR_MAX_LIST_ENTRIES) + " files");
  }
  for (const std::filesystem::path& file : request.files) {
    // Using >= keeps one byte for the terminating zero, so the longest accepted path has
    // DVR_PATH_SIZE - 1 bytes.
    if (file.native().size() >= DVR_PATH_SIZE) {
      throw HostError("the path " + file.string() + " is longer than " + std::to_string(DVR_PATH_SIZE - 1) + " bytes");
    }
  }
  if (request.caption.size() >= REWINDOR_CAPTION_SIZE) throw HostError("the caption is too long");
  record_ = rewindor_.PlaybackInitial(static_cast<int>(request.files.size()), &index_, request.kind, request.logId, 0);
  if (record_ == nullptr) throw HostError("all 16 play slots are in use");
  for (size_t k = 0; k < request.files.size(); ++k) {
    const std::string& path = request.files[k].native();
    // The extra byte copies the terminating zero; the length check above guarantees that it fits.
    std::memcpy(record_->entries[k]->path, path.c_str(), path.size() + 1);
  }
  record_->loop = request.loop ? 1 : 0;
  std::memcpy(record_->caption, request.caption.c_str(), request.caption.size() + 1);
  // This must come before PlaybackStart: pictures are matched to the slot by the caption address
  // registered here, and Begin also clears the slot's counts, which would lose any pictures
  // already shown.
  view_.Begin(index_, record_);
  const int32_t withAudio = 0;
  int32_t position = 0;
  // Auto-advance: a file that ends or fails gives way to the next one.
  if (rewindor_.PlaybackStart(index_, nullptr, &withAudio, 0, &position, 1) != 1) {
    // The library has released the slot.
    record_ = nullptr;
    std::string failed;
    // The names were collected by PlaybackView::OnPlay. With failures a and b the message ends in
    // ": a, b cannot be played"; with none it ends in "(none exists)".
    for (const std::string& file : view_.TakeOpenFailures()) failed += (failed.empty() ? "" : ", ") + file;
    throw HostError("no file of the list plays" + (failed.empty() ? std::string(" (none exists)") : ": " + failed +
                                                                        " cannot be played"));
  }
}

PlaySlot::~PlaySlot() {
  // A second argument of 1 releases the slot, while Restart() passes 0 and keeps it.
  if (alive()) rewindor_.PlaybackStop(index_, 1);
}

bool PlaySlot::alive() const {
  // The index alone is not enough, since the library may have given that slot to another list; its
  // record must still be the one received at opening. Check this before reading through record_.
  return record_ != nullptr && rewindor_.PlaybackGetFileName(index_) == record_;
}

bool PlaySlot::Paused() const {
  uint8_t state = 0;
  return alive() && rewindor_.PlaybackGetStatus(index_, &state, nullptr, nullptr) == 1 &&
         state == REWINDOR_STATE_PAUSED;
}

bool PlaySlot::Play() { return alive() && rewindor_.PlaybackPlay(index_) == 1; }

bool PlaySlot::Pause() { return alive() && rewindor_.PlaybackPause(index_) == 1; }

// PlaybackPause toggles, so calling it on a paused slot resumes it, and PlaybackFast then changes
// speed instead of stepping.
bool PlaySlot::Fast() {
  // While paused the library steps instead; a player's fast forward runs.
  if (Paused() && rewindor_.PlaybackPause(index_) != 1) return false;
  return alive() && rewindor_.PlaybackFast(index_) == 1;
}

bool PlaySlot::Rewind() {
  if (Paused() && rewindor_.PlaybackPause(index_) != 1) return false;
  return alive() && rewindor_.PlaybackRewind(index_) == 1;
}

// The reverse of Fast(): a running slot is paused first, so that PlaybackFast moves a single
// picture. A slot already paused must skip the toggle, which would set it running again.
bool PlaySlot::StepForward() {
  if (!Paused() && rewindor_.PlaybackPause(index_) != 1) return false;
  return rewindor_.PlaybackFast(index_) == 1;
}

bool PlaySlot::StepBackward() {
  if (!Paused() && rewindor_.PlaybackPause(index_) != 1) return false;
  return rewindor_.PlaybackRewind(index_) == 1;
}

bool PlaySlot::Seek(int seconds) {
  return alive() && seconds >= 0 && rewindor_.PlaybackSetPos(index_, seconds) == 1;
}

bool PlaySlot::Next() {
  int atLast = 0;
  return alive() && rewindor_.PlaybackPlayNext(index_, 0, &atLast) == 1;
}

bool PlaySlot::Previous() {
  int atFirst = 0;
  return alive() && rewindor_.PlaybackPlayLast(index_, &atFirst) == 1;
}

bool PlaySlot::Restart() { return alive() && rewindor_.PlaybackStop(index_, 0) == 1; }

// The picture count and last frame come from the view, so they are reported even after release.
// Everything read from record_ has to stay below the alive() check.
PlayStatus PlaySlot::Status() const {
  PlayStatus status;
  status.index = index_;
  status.pictures = view_.pictures().Count(index_);
  status.frame = view_.LastFrame(index_);
  if (!alive()) {
    status.released = true;
    return status;
  }
  uint8_t state = 0, previous = 0, level = 0;
  rewindor_.PlaybackGetStatus(index_, &state, &previous, &level);
  status.state = state;
  status.level = level;
  switch (state) {
    case REWINDOR_STATE_PLAYING: status.speed = 1; break;
    // Each level doubles the pace: level 0 is 1x, level 2 is 4x and level 4 is 16x. Backward uses
    // the same scale, negated.
    case REWINDOR_STATE_FAST_FORWARD: status.speed = 1 << level; break;
    case REWINDOR_STATE_FAST_BACKWARD: status.speed = -(1 << level); break;
    default: status.speed = 0;
  }
  // The library stores them atomically as the engine's thread delivers.
  status.pictureNumber = std::atomic_ref<int32_t>(record_->frameExtra[0]).load(std::memory_order_relaxed);
  // The two marks are loaded separately and relaxed, so each value is whole but the pair may come
  // from two neighbouring pictures.
  status.fileStampMs = std::atomic_ref<int32_t>(record_->frameExtra[1]).load(std::memory_order_relaxed);
  status.file = FieldText(record_->currentPath);
  status.entry = record_->currentEntry;
  status.entries = record_->entryCount;
  return status;
}

}  // namespace dvrview
