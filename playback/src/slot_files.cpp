// Opening and closing slot files.
#include "playback/src/slot_files.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "common/read_only_file.h"
#include "common/recorded_files.h"
#include "common/ascii.h"
#include "playback/src/paths.h"

namespace rewindor {

namespace {

constexpr size_t kHeaderSize = 80;
constexpr size_t kStreamKindOffset = 58;

// The data file's header; bytes a short file does not supply are 0. Nothing
// when the file cannot be opened or read.
std::optional<std::array<uint8_t, kHeaderSize>> ReadHeader(const std::string& path) {
  dvr::ReadOnlyFile file(path.c_str());
  std::array<uint8_t, kHeaderSize> header{};
  if (!file.IsOpen() || file.ReadFully(header) < 0) return std::nullopt;
  return header;
}

bool StreamKindCarriesAudio(uint8_t kind) {
  return kind == 3 || kind == 4 || kind == 5 || kind == 6 || kind == 8;
}

// A time range cuts the first and the last file of the list.
bool TimeRangeApplies(const PlaySlot& slot) {
  const int entry = slot.CurrentEntry();
  return slot.record().timeRange != 0 && (entry == 0 || entry == slot.EntryCount() - 1);
}

bool IsBeingRecorded(const Player& player, int index, std::string_view path) {
  const std::optional<std::string> recording = player.recorder().FileBeingRecorded(index);
  // An answer without a name names no file.
  return recording && !recording->empty() && dvr::StartsWithIgnoringCase(path, *recording);
}

// Fills the open request for the slot's current file; false when the time
// range needs an index the file does not have.
bool PrepareRequest(Player& player, PlaySlot& slot, int index, bool restart, uint8_t streamKind) {
  RewindorPlaySlot& record = slot.record();
  RewindorOpenRequest& request = slot.openRequest();
  AudioRouting& audio = player.audio();
  const std::string path(slot.CurrentPath());

  request = RewindorOpenRequest{};
  StorePath(request.filePath, path);
  request.streamSelector = record.streamSelector;

  const bool carriesAudio = StreamKindCarriesAudio(streamKind);
  record.noAudio = carriesAudio ? 0 : 1;
  record.audioCapable = carriesAudio ? 1 : 0;
  request.audioMode = (carriesAudio && audio.enabled) ? REWINDOR_AUDIO_ON : REWINDOR_AUDIO_OFF;

  const bool recording = IsBeingRecorded(player, index, path);
  request.recording = recording ? 1 : 0;

  record.startOffset = 0;
  record.endOffset = 0;
  if (TimeRangeApplies(slot) && !recording) {
    const int indexed = dvr::FindIndexOffsets(path.c_str(), record.rangeStart, record.hasRangeEnd != 0,
                                              record.rangeEnd, &record.startOffset, &record.endOffset);
    request.startOffset = record.startOffset;
    request.endOffset = record.endOffset;
    if (!indexed) return false;
  }

  if (restart) {
    slot.ResetMotion();
  } else {
    request.direction = record.playState == REWINDOR_STATE_FAST_BACKWARD ? 1 : 0;
    request.speedLevel = slot.SpeedLevel();
  }

  // Only the slot that has the audio opens with it.
  if (index != audio.currentIndex && carriesAudio) request.audioMode = REWINDOR_AUDIO_OFF;
  request.one = 1;
  return true;
}

}  // namespace

bool OpenSlotFile(Player& player, PlaySlot& slot, int index, bool restart) {
  const std::optional<std::array<uint8_t, kHeaderSize>> header = ReadHeader(std::string(slot.CurrentPath()));
  if (!header) {
    player.faultyFiles().Mark(slot);
    return false;
  }
  RewindorPlaySlot& record = slot.record();
  // A file without the index its time range needs is at fault, and so is one
  // the engine refuses; without an engine nothing was tried.
  bool fileAtFault = true;
  if (PrepareRequest(player, slot, index, restart, (*header)[kStreamKindOffset])) {
    player.FrameInfo(index).progress = 0;
    // Opening hands no audio on: a file opens with audio only for the slot
    // that has the audio index already, and one opened silent must not take it.
    if (player.engine().OpenFile(index, slot.openRequest()) == 1) {
      record.open = 1;
      return true;
    }
    fileAtFault = player.engine().Present();
  }
  if (fileAtFault) player.faultyFiles().Mark(slot);
  player.ReportToPlayCallback(index, REWINDOR_PLAY_OPEN_FAILED, &record);
  return false;
}

void CloseSlotFile(Player& player, PlaySlot& slot, int index) {
  if (!slot.IsOpen()) return;
  player.engine().Close(index);
  slot.record().open = 0;
}

void ReleaseSlot(Player& player, int index) {
  PlaySlot* slot = player.slots().Get(index);
  if (!slot) return;
  if (player.audio().currentIndex == index) player.audio().currentIndex = 0;
  CloseSlotFile(player, *slot, index);
  player.slots().Take(index);
}

}  // namespace rewindor
