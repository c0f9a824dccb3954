// What the player keeps about the current download: the group file path
// derived from its target path, and the download status record that the
// engine's status texts update.
//
// Lock order: the status mutex is a leaf; nothing is called while it is held.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/mutex.h"
#include "dvr/status_records.h"

namespace rewindor {

class DownloadBoard {
 public:
  // Host thread.
  void SetGroupPathFor(std::string_view targetPath);
  std::string_view GroupPath() const;

  // Engine thread: parses a status text into the record and returns the
  // parser's result with a snapshot of the record as it was left.
  int ParseStatus(const char* text, DvrDownloadStatus& snapshot);
  // Any thread: a consistent copy of the record.
  DvrDownloadStatus Snapshot() const;
  // The record itself, whose address is posted to the host for the status
  // codes that do not come with a copy.
  const DvrDownloadStatus* LiveRecord() const { return &status_; }

 private:
  std::array<char, DVR_PATH_SIZE> groupPath_{};  // host thread

  mutable dvr::Mutex mutex_;
  DvrDownloadStatus status_ GUARDED_BY(mutex_){};
};

// The group file of a download: the target path with its extension replaced
// by ".grp" (a name without an extension gets ".grp" appended).
std::string GroupPathFor(std::string_view targetPath);

}  // namespace rewindor
