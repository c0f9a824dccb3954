// Readers of the recording files: data files (".qiv") with their 80-byte
// header, index files (".idx") of 36-byte records, and group files (".grp")
// that name the parts of one recording.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dvr/status_records.h"

namespace dvr {

using PathBuffer = std::array<char, DVR_PATH_SIZE>;

// out (DVR_PATH_SIZE bytes) receives dataPath with its extension replaced by
// ".idx" (a name without an extension gets ".idx" appended). The result is cut
// to fit the buffer.
void IndexPathFor(const char* dataPath, char* out);

// The file's size in bytes, or 0 if it cannot be examined.
uint64_t FileSize(const char* path);

// 1 when the 80-byte header was read and its start time is valid; then
// startTime and length (computed from the first and last stamps) are set.
int ReadRecordingHeader(const char* dataPath, SYSTEMTIME* startTime, uint32_t* length);

enum GroupMode : int {
  kGroupDelete = 1,  // delete every part, its index and the group file; returns n
  kGroupCount = 2,   // *countOut receives n; returns 0
  kGroupList = 3,    // *listOut receives n entries (empty for a missing part); returns n
};

// The group file's part count n is its signed 32-bit field at offset 4; parts
// are "base.qiv", "base_1.qiv", ... in the group file's folder. Delete and
// list do nothing and return 0 when n <= 0; any other mode returns 0.
// -1 when the group file cannot be opened or holds fewer than 8 bytes, when
// the mode's out argument is null, and in list mode when the list cannot be
// made (more than kMaxGroupListParts entries, or no memory); *listOut is then
// empty. The work of delete and list is bounded by the folder's contents, not
// by n.
constexpr int32_t kMaxGroupListParts = 65536;
int GroupFileParts(const char* groupPath, int mode, int32_t* countOut, std::vector<PathBuffer>* listOut);

// Finds the data-file offsets of a time range in the data file's index:
// startOffset of the first record at or after rangeStart, endOffset of the
// last record at or before rangeEnd (when hasRangeEnd). Both start at 0.
// Returns 1 when the index could be read, 0 when it is missing or unreadable.
int FindIndexOffsets(const char* dataPath, const SYSTEMTIME& rangeStart, bool hasRangeEnd,
                     const SYSTEMTIME& rangeEnd, uint32_t* startOffset, uint32_t* endOffset);

}  // namespace dvr
