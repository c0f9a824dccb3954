// Downloads: the engine fetches a recording from a device into local files
// and may show it while it arrives. One download at a time lives in the
// download slot (17); its status texts become messages to the host.
#pragma once

#include "playback/src/player.h"

namespace rewindor {

// Host thread.
int StartDownload(Player& player, HWND hwnd, const RewindorDownloadRequest* request, int routeAudio,
                  int32_t volume);
int GetDownloadInfo(Player& player, DvrDownloadStatus* out);
int IsFileInDownload(Player& player, const char* path);

// Engine thread: a status callback for the download.
void OnDownloadStatus(Player& player, long type, const char* text);

}  // namespace rewindor
