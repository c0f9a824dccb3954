// Play list navigation.
#include "playback/src/navigation.h"

#include <algorithm>
#include <string_view>

#include "common/ascii.h"
#include "playback/src/paths.h"
#include "playback/src/play_control.h"
#include "playback/src/slot_files.h"

namespace rewindor {

namespace {

// Tries the slot's current entry. On failure a missing file's entry is
// dropped (the current entry then names the one after it) and an existing
// file is left in the list; the result says which.
enum class Attempt { kPlaying, kSkipped, kDropped };

Attempt TryCurrentEntry(Player& player, PlaySlot& slot, int index, bool restart) {
  const int entry = slot.CurrentEntry();
  slot.SetCurrentPath(slot.EntryPath(entry));
  if (OpenSlotFile(player, slot, index, restart)) {
    player.window().Post(REWINDOR_MSG_SLOT, REWINDOR_SLOT_MOVED, index);
    return Attempt::kPlaying;
  }
  if (PathExists(slot.CurrentPath())) return Attempt::kSkipped;
  slot.RemoveEntry(entry);
  return Attempt::kDropped;
}

}  // namespace

int PlayNextFile(Player& player, int index, bool restart, int* atLast) {
  if (atLast) *atLast = 0;
  PlaySlot* slot = player.slots().GetPlay(index);
  if (!slot || slot->EntryCount() == 0) return 0;

  if (slot->CurrentEntry() < slot->EntryCount() - 1) {
    slot->SetCurrentEntry(std::max(slot->CurrentEntry() + 1, 0));
  } else if (slot->Loops()) {
    slot->SetCurrentEntry(0);
  } else {
    if (atLast) *atLast = 1;
    return 0;
  }
  CloseSlotFile(player, *slot, index);

  // A looping list tries every entry once; one that does not loop tries the
  // entries up to its end.
  auto triesLeft = [&] { return slot->Loops() ? slot->EntryCount() : slot->EntryCount() - slot->CurrentEntry(); };
  int tries = triesLeft();
  for (int skipped = 0; skipped < tries;) {
    switch (TryCurrentEntry(player, *slot, index, restart)) {
      case Attempt::kPlaying:
        return 1;
      case Attempt::kSkipped:
        slot->SetCurrentEntry(slot->CurrentEntry() + 1);
        ++skipped;
        break;
      case Attempt::kDropped:
        tries = triesLeft();
        break;
    }
    if (slot->CurrentEntry() >= slot->EntryCount()) slot->SetCurrentEntry(0);
  }
  return 0;
}

int PlayPreviousFile(Player& player, int index, int* atFirst) {
  if (atFirst) *atFirst = 0;
  PlaySlot* slot = player.slots().GetPlay(index);
  if (!slot || slot->EntryCount() == 0) return 0;

  if (slot->CurrentEntry() <= 0) {
    if (!slot->Loops()) {
      if (atFirst) *atFirst = 1;
      return 0;
    }
    slot->SetCurrentEntry(slot->EntryCount() - 1);
  } else {
    slot->SetCurrentEntry(std::min(slot->CurrentEntry() - 1, slot->EntryCount() - 1));
  }
  CloseSlotFile(player, *slot, index);

  for (int skipped = 0; slot->EntryCount() > 0;) {
    const int entry = slot->CurrentEntry();
    switch (TryCurrentEntry(player, *slot, index, false)) {
      case Attempt::kPlaying:
        return 1;
      case Attempt::kSkipped:
        ++skipped;
        break;
      case Attempt::kDropped:
        break;
    }
    // Back one entry; only a looping list goes on at its end, and it stops
    // once it has skipped as many files as it holds.
    if (entry == 0) {
      if (!slot->Loops()) break;
      slot->SetCurrentEntry(std::max(slot->EntryCount() - 1, 0));
    } else {
      slot->SetCurrentEntry(entry - 1);
    }
    if (slot->Loops() && skipped >= slot->EntryCount()) break;
  }
  return 0;
}

int ChangeFile(Player& player, int index, const char* path, int* failed) {
  if (failed) *failed = 0;
  PlaySlot* slot = player.slots().GetPlay(index);
  if (!slot || !path) return 0;
  const std::string_view wanted(path);
  if (dvr::EqualsIgnoringCase(wanted, slot->CurrentPath())) return 0;

  CloseSlotFile(player, *slot, index);
  slot->record().autoAdvance = 0;
  int entry = 0;
  while (entry < slot->EntryCount() && !dvr::EqualsIgnoringCase(slot->EntryPath(entry), wanted)) ++entry;
  if (entry == slot->EntryCount()) return 0;

  // Started like a host start of that entry, with the audio.
  slot->SetCurrentEntry(entry);
  const int32_t withAudio = 1;
  int32_t listPosition = 0;
  const int started = StartPlayList(player, index, nullptr, &withAudio, 0, &listPosition, 0);
  if (failed) *failed = started ? 0 : 1;
  return 1;
}

int IsFileInAnyList(Player& player, const char* path) {
  if (!path) return 0;
  const std::string_view candidate(path);
  for (int index = 1; index <= REWINDOR_PLAY_SLOTS; ++index) {
    const PlaySlot* slot = player.slots().Get(index);
    if (!slot) continue;
    for (int entry = 0; entry < slot->EntryCount(); ++entry) {
      // An entry the host left empty names no file.
      const std::string_view listed = slot->EntryPath(entry);
      if (!listed.empty() && dvr::StartsWithIgnoringCase(candidate, listed)) return 1;
    }
  }
  return 0;
}

}  // namespace rewindor
