// The download's group path and status record.
#include "playback/src/download_board.h"

#include <string>

#include "common/status_text.h"
#include "playback/src/paths.h"

namespace rewindor {

std::string GroupPathFor(std::string_view targetPath) {
  // The extension is what follows the last '.' of the last path component.
  const size_t nameStart = targetPath.find_last_of("/\\:");
  const size_t dot = targetPath.rfind('.');
  const bool hasExtension = dot != std::string_view::npos && (nameStart == std::string_view::npos || dot > nameStart);
  std::string path(hasExtension ? targetPath.substr(0, dot) : targetPath);
  return path + ".grp";
}

void DownloadBoard::SetGroupPathFor(std::string_view targetPath) { StorePath(groupPath_, GroupPathFor(targetPath)); }

std::string_view DownloadBoard::GroupPath() const { return BoundedText(groupPath_); }

int DownloadBoard::ParseStatus(const char* text, DvrDownloadStatus& snapshot) {
  std::lock_guard lock(mutex_);
  const int result = dvr::ParseStatusText(text, '\n', dvr::kStatusDownload, &status_);
  snapshot = status_;
  return result;
}

DvrDownloadStatus DownloadBoard::Snapshot() const {
  std::lock_guard lock(mutex_);
  return status_;
}

}  // namespace rewindor
