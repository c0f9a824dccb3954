// The download's group path and status record.
#include "playback/src/download_board.h"

#include <string>

#include "common/recorded_paths.h"
#include "common/status_text.h"
#include "playback/src/paths.h"

namespace rewindor {

std::string GroupPathFor(std::string_view targetPath) { return dvr::WithExtension(targetPath, ".grp"); }

void DownloadBoard::SetGroupPathFor(std::string_view targetPath) { StorePath(groupPath_, GroupPathFor(targetPath)); }

// The view refers to the stored array, not to a copy, so it must not be kept across a later
// SetGroupPathFor.
std::string_view DownloadBoard::GroupPath() const { return BoundedText(groupPath_); }

int DownloadBoard::ParseStatus(const char* text, DvrDownloadStatus& snapshot) {
  // One lock covers both parsing and copying, so the snapshot matches the returned result even if
  // another status text arrives right after.
  dvr::MutexLock lock(mutex_);
  const int result = dvr::ParseStatusText(text, '\n', dvr::kStatusDownload, &status_);
  snapshot = status_;
  return result;
}

DvrDownloadStatus DownloadBoard::Snapshot() const {
  dvr::MutexLock lock(mutex_);
  return status_;
}

}  // namespace rewindor
