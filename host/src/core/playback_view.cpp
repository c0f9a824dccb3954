// The playback library's display and play callbacks.
#include "host/src/core/playback_view.h"

#include <cstring>
#include <utility>

#include "host/src/core/field_text.h"

namespace dvrview {

namespace {

// The library's caption of the download slot.
constexpr const char* kDownloadCaption = "Download";

}  // namespace

// Valid indexes are 1 up to the download index; others are ignored, as 0 means "no slot" in
// IndexOfCaption. A null slot clears the stored caption, so no picture matches it by address.
void PlaybackView::Begin(int index, const RewindorPlaySlot* slot) {
  if (index < 1 || index >= kIndexes) return;
  const char* caption = slot != nullptr ? slot->caption : nullptr;
  // A record freed by the library may come back at the same address for
  // another slot: no other index keeps it.
  for (auto& kept : captions_) {
    if (caption != nullptr && kept.load() == caption) kept.store(nullptr);
  }
  captions_[static_cast<size_t>(index)].store(caption);
  pictures_.Reset(index);
  dvr::MutexLock lock(mutex_);
  // Dropping the old report also restarts its counter: the next one OnPlay stores has reports
  // equal to 1.
  frames_[static_cast<size_t>(index)].reset();
}

// Addresses are compared before text, so a play slot whose own caption reads "Download" still
// resolves to its own index. A result of 0 makes OnDisplay drop the picture.
int PlaybackView::IndexOfCaption(const char* caption) const {
  if (caption == nullptr) return 0;
  for (int index = 1; index < kIndexes; ++index) {
    if (captions_[static_cast<size_t>(index)].load() == caption) return index;
  }
  return std::strcmp(caption, kDownloadCaption) == 0 ? REWINDOR_DOWNLOAD_INDEX : 0;
}

int PlaybackView::OnDisplay(void* user, const DvrDisplayRecord* record) {
  if (user == nullptr || record == nullptr) return 0;
  auto& view = *static_cast<PlaybackView*>(user);
  const int index = view.IndexOfCaption(record->name);
  if (index != 0) view.pictures_.Show(index, *record);
  return 0;
}

// The code decides what record points to: a play slot for an open failure, otherwise a frame
// report. It must be tested before the cast.
void PlaybackView::OnPlay(void* user, int index, int code, void* record) {
  if (user == nullptr || record == nullptr || index < 1 || index >= kIndexes) return;
  auto& view = *static_cast<PlaybackView*>(user);
  if (code == REWINDOR_PLAY_OPEN_FAILED) {
    const auto& slot = *static_cast<const RewindorPlaySlot*>(record);
    dvr::MutexLock lock(view.mutex_);
    view.openFailures_.push_back(FieldText(slot.currentPath));
    return;
  }
  const auto& info = *static_cast<const RewindorFrameInfo*>(record);
  dvr::MutexLock lock(view.mutex_);
  std::optional<PlayFrame>& frame = view.frames_[static_cast<size_t>(index)];
  if (!frame) frame.emplace();
  ++frame->reports;
  frame->file = FieldText(info.filePath);
  frame->positionSeconds = info.positionSeconds;
  frame->progress = info.progress;
  frame->downloadPart = info.downloadFileNumber;
  frame->width = info.width;
  frame->height = info.height;
  frame->stamp = info.timeStamp;
}

std::optional<PlayFrame> PlaybackView::LastFrame(int index) const {
  if (index < 1 || index >= kIndexes) return std::nullopt;
  dvr::MutexLock lock(mutex_);
  // Returns a copy made under the lock, so later reports cannot change what the caller holds.
  return frames_[static_cast<size_t>(index)];
}

std::vector<std::string> PlaybackView::TakeOpenFailures() {
  dvr::MutexLock lock(mutex_);
  // Leaves an empty list behind, so each failure is handed out once.
  return std::exchange(openFailures_, {});
}

}  // namespace dvrview
