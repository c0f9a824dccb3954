// Starting downloads and reporting their status.
#include "playback/src/downloads.h"

#include <cstring>

#include "common/status_text.h"
#include "dvr/platform.h"
#include "common/ascii.h"
#include "playback/src/paths.h"
#include "playback/src/slot_files.h"

namespace rewindor {

namespace {

// Posts a copy of the status record in a block the host frees. A copy the
// window does not take is freed here, so no block is ever orphaned.
void PostStatusCopy(Player& player, const DvrDownloadStatus& status) {
  HGLOBAL block = GlobalAlloc(GPTR, sizeof status);
  if (!block) return;
  std::memcpy(block, &status, sizeof status);
  if (!player.window().Post(REWINDOR_MSG_DOWNLOAD_STATUS, REWINDOR_DOWNLOAD_INDEX, reinterpret_cast<LPARAM>(block))) {
    GlobalFree(block);
  }
}

}  // namespace

int StartDownload(Player& player, HWND hwnd, const RewindorDownloadRequest* request, int routeAudio,
                  int32_t volume) {
  if (!request) return 0;
  // The download running is stopped in the engine before its slot goes, so
  // none of its callbacks can still be reading the slot.
  ReleaseSlot(player, REWINDOR_DOWNLOAD_INDEX);
  // Cleared before the new slot is published: callbacks reach the frame info
  // only through a published slot.
  player.FrameInfo(REWINDOR_DOWNLOAD_INDEX) = RewindorFrameInfo{};
  PlaySlot& slot = player.slots().Put(REWINDOR_DOWNLOAD_INDEX, PlaySlot::ForDownload());
  player.window().ReplaceWith(hwnd);
  player.download().SetGroupPathFor(BoundedPath(request->targetPath));

  // Shown (if asked) before the engine starts: its first pictures may come
  // before the start returns (see StartPlayList).
  slot.SetShown(request->show != 0);
  const int answer = player.engine().StartDownload(*request);
  if (answer != 1) {
    ReleaseSlot(player, REWINDOR_DOWNLOAD_INDEX);
    return answer;
  }
  if (request->show) {
    if (routeAudio) {
      player.audio().currentIndex = REWINDOR_DOWNLOAD_INDEX;
    } else {
      player.engine().SwitchDisplay(REWINDOR_DOWNLOAD_INDEX, REWINDOR_DISPLAY_VIDEO);
    }
  }
  slot.record().noAudio = 0;
  slot.record().open = 1;
  slot.ResetMotion();
  player.process().SetVolume(volume);
  return 1;
}

int GetDownloadInfo(Player& player, DvrDownloadStatus* out) {
  if (!out) return 0;
  *out = player.download().Snapshot();
  return 1;
}

int IsFileInDownload(Player& player, const char* path) {
  if (!path || !player.slots().Get(REWINDOR_DOWNLOAD_INDEX)) return 0;
  return dvr::StartsWithIgnoringCase(player.download().GroupPath(), path) ? 1 : 0;
}

void OnDownloadStatus(Player& player, long type, const char* text) {
  if (type != REWINDOR_EVENT_DOWNLOAD_STATUS || !player.slots().GetForCallback(REWINDOR_DOWNLOAD_INDEX)) return;
  DvrDownloadStatus snapshot{};
  const int status = player.download().ParseStatus(text, snapshot);
  if (status == dvr::kStatusNothing || !player.window().IsSet()) return;
  switch (status) {
    case dvr::kStatusDownloadFirst:
    case dvr::kStatusDownloadSwitchFile:
      PostStatusCopy(player, snapshot);
      break;
    case dvr::kStatusDiskFull:
      player.window().Post(REWINDOR_MSG_DISK_FULL, REWINDOR_DOWNLOAD_INDEX, 0);
      break;
    default:
      player.window().Post(REWINDOR_MSG_DOWNLOAD_STATUS, REWINDOR_DOWNLOAD_INDEX,
                           reinterpret_cast<LPARAM>(player.download().LiveRecord()));
      break;
  }
}

}  // namespace rewindor
