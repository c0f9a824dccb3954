// Frame delivery and frame info records.
#include "playback/src/frames.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "common/date_time.h"
#include "common/ascii.h"
#include "playback/src/paths.h"

namespace rewindor {

namespace {

// Fast speeds hold the engine's thread this long on every new time stamp.
constexpr auto kFastFramePause = std::chrono::milliseconds(200);

void ShowFrame(Player& player, const PlaySlot& slot, const RewindorEngineFrame& frame) {
  const std::optional<RewindorDisplayCallbackPair> display = player.displayCallback().Get();
  // A picture without a positive size cannot be drawn and is not handed on.
  if (!display || !display->callback || !frame.pixels || frame.width <= 0 || frame.height <= 0) return;
  // Cleared byte for byte, padding included: the host sees zeros everywhere
  // the library sets nothing.
  DvrDisplayRecord record;
  std::memset(&record, 0, sizeof record);
  record.name = slot.record().caption;
  record.pixels = frame.pixels;
  record.width = frame.width;
  record.height = frame.height;
  record.one212 = 1;
  record.one220 = 1;
  display->callback(display->user, &record);
}

uint16_t PictureSide(int32_t size) { return static_cast<uint16_t>(std::min<int32_t>(size, UINT16_MAX)); }

// Brings the frame info record up to date; true when the host should hear of it.
bool UpdateFrameInfo(RewindorFrameInfo& info, int index, const PlaySlot& slot, const RewindorEngineFrame& frame) {
  const bool shown = slot.Shown();
  bool changed = false;

  const uint64_t seconds = uint64_t{frame.positionDays} * 86400 + uint64_t{frame.positionHours} * 3600 +
                           uint64_t{frame.positionMinutes} * 60 + frame.positionSeconds;
  const auto position = static_cast<uint32_t>(seconds);
  if (position != info.positionSeconds) {
    info.positionSeconds = position;
    changed |= shown;
  }

  info.index = static_cast<uint8_t>(index);
  // The download names its file in the frame; a play slot plays its current file.
  std::string_view file;
  if (index == REWINDOR_DOWNLOAD_INDEX) {
    if (frame.downloadFileNumber != info.downloadFileNumber) {
      info.downloadFileNumber = frame.downloadFileNumber;
      changed = true;
    }
    file = BoundedText(frame.fileName);
  } else {
    file = slot.CurrentPath();
  }
  if (!dvr::StartsWithIgnoringCase(BoundedPath(info.filePath), file)) {
    StorePath(info.filePath, file);
    changed = true;
  }

  if (frame.progress != info.progress) {
    info.progress = frame.progress;
    changed = true;
  }
  if (frame.width > 0) info.width = PictureSide(frame.width);
  if (frame.height > 0) info.height = PictureSide(frame.height);

  if (frame.timeStampValid && dvr::CompareDateTime(frame.timeStamp, info.timeStamp) != 0) {
    info.timeStamp = frame.timeStamp;
    changed |= shown;
    const uint8_t level = slot.SpeedLevel();
    if (level == 3 || level == 4) std::this_thread::sleep_for(kFastFramePause);
  }
  return changed;
}

}  // namespace

void OnEngineFrame(Player& player, int index, const RewindorEngineFrame& frame) {
  PlaySlot* slot = player.slots().GetForCallback(index);
  if (!slot) return;
  slot->StoreFrameExtra(frame.extra);
  if (slot->Shown()) ShowFrame(player, *slot, frame);

  RewindorFrameInfo& info = player.FrameInfo(index);
  const bool changed = UpdateFrameInfo(info, index, *slot, frame);
  if (changed || info.progress >= 100) {
    player.ReportToPlayCallback(index, frame.width > 0 ? REWINDOR_PLAY_FRAME : REWINDOR_PLAY_FRAME_NO_SIZE, &info);
  }
}

}  // namespace rewindor
