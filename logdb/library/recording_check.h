// The check of every recording row against its file on disk, part of a full
// maintenance run: a row whose file is gone is deleted; a file too small to
// hold a recording is deleted with its index file and row; a row without a
// valid start time gets the file's creation time. It reads the rows from a
// snapshot as it goes, asks the file system once per row (more only for a
// file it deletes or a time it fixes), and writes in batches of its own
// transactions.
#pragma once

#include "logdb/library/library_state.h"

namespace ledgerly {

// A recorded data file below this size holds no recording.
inline constexpr unsigned kSmallestRecording = 1024;

void CheckRecordingFiles(LibraryState& state, TableCursor& cursor) REQUIRES(state.cursorLock());

}  // namespace ledgerly
