// The one parser of the stream engine's status texts: key=value lines about
// downloads, repairs, events and file ends.
#pragma once

#include "dvr/status_records.h"

namespace dvr {

enum StatusTextMode : int {
  kStatusDownload = 1,   // target: DvrDownloadStatus*
  kStatusRepair = 2,     // target: int32_t* (the repair percentage)
  kStatusEvent = 3,      // target: DvrEventNotice*
  kStatusFileMatch = 4,  // target: char* path of DVR_PATH_SIZE bytes, may be rewritten
};

// Result codes.
enum StatusTextResult : int {
  kStatusNothing = 0,
  kStatusNoRecordData = 1,      // also "normal" in repair mode
  kStatusNormal = 2,            // also "error" in repair mode
  kStatusDiskFull = 3,
  kStatusDownloadFirst = 4,
  kStatusDownloadSwitchFile = 5,
  kStatusDownloadEnd = 6,
  kStatusFileMatched = 7,
};

// Parses text (NUL-terminated, lines split at delimiter) in the given mode
// into target and returns the result code 0..7. text is not modified. Null or
// empty text, a null target or a mode outside 1..4 returns 0 and writes
// nothing. Reentrant; allocates nothing.
int ParseStatusText(const char* text, char delimiter, int mode, void* target);

}  // namespace dvr
