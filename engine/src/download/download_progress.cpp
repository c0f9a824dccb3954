// The shared progress of a download.
#include "engine/src/download/download_progress.h"

namespace dvrengine {

// Hands the state of a download from the thread that writes it to the player that reads it, with
// one mutex around each access. The player passes the number of parts it knows and gets the newer
// ones.
void DownloadProgress::AddPart(std::string path) {
  std::lock_guard lock(mutex_);
  parts_.push_back(std::move(path));
}

void DownloadProgress::SetEndMs(int64_t endMs) {
  std::lock_guard lock(mutex_);
  endMs_ = endMs;
}

void DownloadProgress::Finish() {
  std::lock_guard lock(mutex_);
  finished_ = true;
}

std::vector<std::string> DownloadProgress::PartsAfter(size_t known) {
  std::lock_guard lock(mutex_);
  // With three parts, known 1 gives the last two; 3 or more gives none and keeps the start
  // iterator in range.
  if (known >= parts_.size()) return {};
  return {parts_.begin() + static_cast<std::ptrdiff_t>(known), parts_.end()};
}

bool DownloadProgress::Finished() {
  std::lock_guard lock(mutex_);
  return finished_;
}

std::optional<int64_t> DownloadProgress::EndMs() {
  std::lock_guard lock(mutex_);
  return endMs_;
}

}  // namespace dvrengine
