// Slots by index, owned on the host's thread and published to engine threads.
#include "playback/src/slot_table.h"

namespace rewindor {

// Keeps each slot in two parallel arrays: an owning pointer for the host's thread and an atomic
// raw pointer that engine threads read. Put fills the owner before it publishes, and Take
// withdraws the published pointer before it hands ownership back.
PlaySlot* SlotTable::Get(int index) const {
  return IsSlotIndex(index) ? owned_[static_cast<size_t>(index)].get() : nullptr;
}

PlaySlot* SlotTable::GetForCallback(int index) const {
  return IsSlotIndex(index) ? published_[static_cast<size_t>(index)].load(std::memory_order_acquire) : nullptr;
}

int SlotTable::LowestFreePlayIndex() const {
  for (int index = 1; index <= REWINDOR_PLAY_SLOTS; ++index) {
    if (!owned_[static_cast<size_t>(index)]) return index;
  }
  return 0;
}

int SlotTable::PlaySlotCount() const {
  int count = 0;
  for (int index = 1; index <= REWINDOR_PLAY_SLOTS; ++index) count += owned_[static_cast<size_t>(index)] ? 1 : 0;
  return count;
}

PlaySlot& SlotTable::Put(int index, std::unique_ptr<PlaySlot> slot) {
  auto& owned = owned_[static_cast<size_t>(index)];
  owned = std::move(slot);
  // The release store pairs with the acquire load in GetForCallback: an engine thread that sees
  // the pointer also sees the finished slot.
  published_[static_cast<size_t>(index)].store(owned.get(), std::memory_order_release);
  return *owned;
}

std::unique_ptr<PlaySlot> SlotTable::Take(int index) {
  if (!IsSlotIndex(index)) return nullptr;
  published_[static_cast<size_t>(index)].store(nullptr, std::memory_order_release);
  return std::move(owned_[static_cast<size_t>(index)]);
}

}  // namespace rewindor
