// Play slot records and their play lists.
#include "playback/src/play_slot.h"

#include <algorithm>
#include <cstring>

#include "playback/src/paths.h"

namespace rewindor {

namespace {
// Fields that engine threads read while the host's thread may change them.
// atomic_ref cannot view a const object, and a load does not modify one.
template <class T>
std::atomic_ref<T> Shared(const T& field) {
  return std::atomic_ref<T>(const_cast<T&>(field));
}
}  // namespace

std::unique_ptr<PlaySlot> PlaySlot::ForPlayList(int entryCount, uint8_t kind, int32_t logId,
                                                int32_t selector) {
  auto slot = std::make_unique<PlaySlot>(Passkey{});
  slot->record_.kind = kind;
  slot->record_.logId = logId;
  // Zero or a negative selector leaves the 0 the record started with.
  if (selector > 0) slot->record_.streamSelector = static_cast<uint8_t>(selector);
  slot->record_.openRequest = &slot->request_;
  // A negative count gives an empty list. PublishList fills one place of the record's entries
  // array per entry with no check of its own, so this cut is its bound.
  const int count = std::clamp(entryCount, 0, REWINDOR_MAX_LIST_ENTRIES);
  slot->entries_.reserve(static_cast<size_t>(count));
  // Each entry has its own allocation, so the node and path addresses published in the record stay
  // valid when entries_ shifts its pointers.
  for (int k = 0; k < count; ++k) slot->entries_.push_back(std::make_unique<Entry>());
  slot->PublishList();
  return slot;
}

std::unique_ptr<PlaySlot> PlaySlot::ForDownload() {
  auto slot = std::make_unique<PlaySlot>(Passkey{});
  // The last byte is left out of the copy and stays 0 from the record's initialisation, which ends
  // the text.
  std::strncpy(slot->record_.caption, "Download", sizeof slot->record_.caption - 1);
  slot->record_.openRequest = &slot->request_;
  return slot;
}

std::string_view PlaySlot::EntryPath(int entry) const {
  if (entry < 0 || entry >= EntryCount()) return {};
  return BoundedText(entries_[static_cast<size_t>(entry)]->path);
}

void PlaySlot::RemoveEntry(int entry) {
  if (entry < 0 || entry >= EntryCount()) return;
  // This frees the entry's path buffer, so views from EntryPath(entry) end here. The current entry
  // number is not adjusted: with 5 entries and current entry 2, removing 2 makes 2 name the former
  // entry 3, while removing the last entry can leave the number equal to the count, which the
  // caller must handle.
  entries_.erase(entries_.begin() + entry);
  PublishList();
}

// Rebuilds every list field from entries_, so it must run after each change to the list. Once B is
// removed from A, B, C, A links to C and entries[2] is null again.
void PlaySlot::PublishList() {
  std::fill(std::begin(record_.entries), std::end(record_.entries), nullptr);
  RewindorListEntry* previous = nullptr;
  for (size_t k = 0; k < entries_.size(); ++k) {
    Entry& entry = *entries_[k];
    entry.node.path = entry.path.data();
    entry.node.next = nullptr;
    if (previous) previous->next = &entry.node;
    previous = &entry.node;
    record_.entries[k] = &entry.node;
  }
  record_.entryCount = EntryCount();
  record_.firstEntry = entries_.empty() ? nullptr : &entries_.front()->node;
  record_.lastEntry = previous;
}

std::string_view PlaySlot::CurrentPath() const { return BoundedPath(record_.currentPath); }

void PlaySlot::SetCurrentPath(std::string_view path) { StorePath(record_.currentPath, path); }

bool PlaySlot::Shown() const {
  // Relaxed order is enough to read the flag whole, but it orders no other data: seeing it set
  // says nothing about other fields.
  return Shared(record_.shown).load(std::memory_order_relaxed) != 0;
}

void PlaySlot::SetShown(bool shown) {
  Shared(record_.shown).store(shown ? 1 : 0, std::memory_order_relaxed);
}

uint8_t PlaySlot::SpeedLevel() const {
  return Shared(record_.speedLevel).load(std::memory_order_relaxed);
}

void PlaySlot::SetSpeedLevel(uint8_t level) {
  Shared(record_.speedLevel).store(level, std::memory_order_relaxed);
}

void PlaySlot::StoreFrameExtra(std::span<const int32_t, 4> extra) {
  // Each value is stored whole, but the four are not one unit: a reader may meet new and old
  // values together.
  for (size_t k = 0; k < extra.size(); ++k) {
    Shared(record_.frameExtra[k]).store(extra[k], std::memory_order_relaxed);
  }
}

void PlaySlot::EnterState(uint8_t state) {
  // Saved before it is overwritten; Pause later resumes from this value. Entering the same state
  // twice loses the older one.
  record_.previousState = record_.playState;
  record_.playState = state;
}

void PlaySlot::ResetMotion() {
  record_.playState = REWINDOR_STATE_PLAYING;
  record_.previousState = REWINDOR_STATE_PLAYING;
  SetSpeedLevel(0);
}

}  // namespace rewindor
