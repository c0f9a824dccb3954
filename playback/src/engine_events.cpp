// Engine status for play slots and the repair channel, and the host's answers.
#include "playback/src/engine_events.h"

#include <array>

#include "common/status_text.h"
#include "playback/src/downloads.h"
#include "playback/src/navigation.h"
#include "playback/src/paths.h"
#include "playback/src/slot_files.h"

namespace rewindor {

namespace {

void OnRepairProgress(Player& player, const char* text) {
  int32_t percent = 0;
  const int code = dvr::ParseStatusText(text, '\n', dvr::kStatusRepair, &percent);
  if (!player.window().IsSet() || percent == player.lastRepairPercent().load()) return;
  // A finished repair is forgotten, so the next one reports 100 again.
  player.lastRepairPercent().store(percent == 100 ? 0 : percent);
  player.window().Post(REWINDOR_MSG_REPAIR, REWINDOR_REPAIR_INDEX, HighLowParam(percent, code));
}

void OnSlotStatus(Player& player, int index, long type, const char* text) {
  const PlaySlot* slot = player.slots().GetForCallback(index);
  if (!slot) return;
  if (type == REWINDOR_EVENT_END_OF_FILE || type == REWINDOR_EVENT_START_OF_FILE) {
    // Only a notice about the file the slot plays counts. The parser may cut
    // its target to the notice's path, so it works on a copy.
    std::array<char, DVR_PATH_SIZE> path{};
    StorePath(path, slot->CurrentPath());
    if (dvr::ParseStatusText(text, '\n', dvr::kStatusFileMatch, path.data()) != dvr::kStatusFileMatched) return;
  }
  player.window().Post(REWINDOR_MSG_SLOT, REWINDOR_SLOT_EVENT, HighLowParam(index, static_cast<int>(type)));
}

void PostSlotMessage(Player& player, int code, int index) { player.window().Post(REWINDOR_MSG_SLOT, code, index); }

// Stops and releases the slot and tells the host.
void EndSlot(Player& player, int index) {
  ReleaseSlot(player, index);
  PostSlotMessage(player, REWINDOR_SLOT_RELEASED, index);
}

// A file boundary reached: the end (going forward) or the start (backward).
struct Boundary {
  uint8_t state;
  int message;
  int (*moveOn)(Player&, int index, int* atEdge);
};

int MoveForward(Player& player, int index, int* atLast) { return PlayNextFile(player, index, false, atLast); }

constexpr Boundary kEndOfFile{REWINDOR_STATE_AT_END, REWINDOR_SLOT_AT_END, MoveForward};
constexpr Boundary kStartOfFile{REWINDOR_STATE_AT_START, REWINDOR_SLOT_AT_START, PlayPreviousFile};

void OnBoundary(Player& player, int index, PlaySlot& slot, const Boundary& boundary) {
  if (index == REWINDOR_DOWNLOAD_INDEX) {
    slot.EnterState(boundary.state);
  } else if (slot.EntryCount() > 1 && slot.record().autoAdvance) {
    int atEdge = 0;
    if (boundary.moveOn(player, index, &atEdge)) return;
    if (!atEdge) {
      EndSlot(player, index);
      return;
    }
    slot.SetState(boundary.state);
  } else {
    slot.SetState(boundary.state);
  }
  PostSlotMessage(player, boundary.message, index);
}

}  // namespace

void OnEngineStatus(Player& player, long index, long type, const char* text) {
  if (index == REWINDOR_DOWNLOAD_INDEX) {
    OnDownloadStatus(player, type, text);
  } else if (index == REWINDOR_REPAIR_INDEX) {
    if (type == REWINDOR_EVENT_REPAIR_STATUS) OnRepairProgress(player, text);
  } else if (SlotTable::IsPlayIndex(static_cast<int>(index)) && index == static_cast<int>(index)) {
    OnSlotStatus(player, static_cast<int>(index), type, text);
  }
}

int HandleSlotEvent(Player& player, int index, int type) {
  PlaySlot* slot = player.slots().Get(index);
  if (!slot) return 0;
  switch (type) {
    case REWINDOR_EVENT_END_OF_FILE:
      OnBoundary(player, index, *slot, kEndOfFile);
      return 1;
    case REWINDOR_EVENT_START_OF_FILE:
      OnBoundary(player, index, *slot, kStartOfFile);
      return 1;
    case REWINDOR_EVENT_FILE_ERROR:
      slot->SetState(REWINDOR_STATE_ERROR);
      PostSlotMessage(player, REWINDOR_SLOT_ERROR, index);
      return 1;
    case REWINDOR_EVENT_FILE_FAULTY:
      player.faultyFiles().Mark(*slot);
      EndSlot(player, index);
      return 1;
    default:
      return 0;
  }
}

}  // namespace rewindor
