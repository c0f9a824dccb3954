// The check of every recording row against its file on disk, part of a full
// maintenance run: a row whose file is gone is deleted; a file too small to
// hold a recording is deleted with its index file and row; a row without a
// valid start time gets the file's creation time. It runs within the
// renumbering's pass over RECORDLOG (renumbering.h), so that the table is
// read once, and it sees the rows as the renumbering read them, so that it
// changes what a check after the renumbering would change.
//
// It asks the file system once per row (more only for a file it deletes or a
// time it fixes). The rows come in windows of a few thousand, whose files are
// looked at by threads of its own, several at once and each relative to the
// file's folder, while the pass reads the next window; the decisions are then
// taken row by row, in order.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "logdb/library/helper_threads.h"
#include "logdb/library/renumbering.h"

namespace ledgerly {

// A recorded data file below this size holds no recording.
inline constexpr unsigned kSmallestRecording = 1024;

class RecordingFileCheck : public RowCheck {
 public:
  RecordingFileCheck();
  ~RecordingFileCheck() override;
  RecordingFileCheck(const RecordingFileCheck&) = delete;
  RecordingFileCheck& operator=(const RecordingFileCheck&) = delete;

  std::span<const std::string_view> columns() const override { return kColumns; }
  void Visit(TableCursor& cursor, RowIdentity row, MaintenanceBatch& batch) override;
  void Finish(MaintenanceBatch& batch) override;

 private:
  static constexpr std::string_view kColumns[] = {"StartTime", "FileUrl"};

  struct Recording {
    RowIdentity row = 0;
    bool validStart = false;  // the row holds a date-time (every one the cursor reads is valid)
    std::string path;         // empty when the row holds no text
    // The file's status, once looked at.
    bool found = false;
    struct stat status {};
  };
  // Hands the window gathered to the threads, once those have finished the
  // one before and its decisions are taken.
  void LookAtWindow(MaintenanceBatch& batch);
  void Decide(MaintenanceBatch& batch);

  // Windows are reused, their rows overwritten (so their paths' memory is
  // too): only the first gathered_ / lookedAtCount_ rows count.
  std::vector<Recording> gathering_;
  size_t gathered_ = 0;
  std::vector<Recording> lookedAt_;  // by lookers_, until their task has ended
  size_t lookedAtCount_ = 0;
  // Last: they end before the members they use go.
  HelperThreads lookers_;
};

}  // namespace ledgerly
