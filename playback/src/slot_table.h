// The player's slots by index: 1..16 play slots, 17 the download slot.
//
// The host's thread owns the slots and is the only one that adds or removes
// them. Engine threads look slots up through the published pointers; a slot
// is unpublished before it is freed, and freed only after its file was closed
// in the engine, so a callback never sees a slot that is being freed.
#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "playback/src/play_slot.h"

namespace rewindor {

class SlotTable {
 public:
  static bool IsPlayIndex(int index) { return index >= 1 && index <= REWINDOR_PLAY_SLOTS; }
  static bool IsSlotIndex(int index) { return IsPlayIndex(index) || index == REWINDOR_DOWNLOAD_INDEX; }

  // Host thread. nullptr for an empty slot or an index outside 1..17.
  PlaySlot* Get(int index) const;
  // Host thread: a play slot 1..16 only.
  PlaySlot* GetPlay(int index) const { return IsPlayIndex(index) ? Get(index) : nullptr; }
  // Engine threads.
  PlaySlot* GetForCallback(int index) const;

  // The lowest empty play index, or 0 when all 16 are in use.
  int LowestFreePlayIndex() const;
  int PlaySlotCount() const;

  // Stores and publishes a slot at an empty index.
  PlaySlot& Put(int index, std::unique_ptr<PlaySlot> slot);
  // Unpublishes and hands back the slot (empty pointer for an empty index).
  std::unique_ptr<PlaySlot> Take(int index);

 private:
  std::array<std::unique_ptr<PlaySlot>, REWINDOR_DOWNLOAD_INDEX + 1> owned_;
  std::array<std::atomic<PlaySlot*>, REWINDOR_DOWNLOAD_INDEX + 1> published_{};
};

}  // namespace rewindor
