// The time-range search over a recording's index file: turns a range of
// date-times into the data-file offsets where playing starts and ends.
#include <memory>

#include "common/date_time.h"
#include "common/le_bytes.h"
#include "common/read_only_file.h"
#include "common/recorded_files.h"
#include "common/recorded_paths.h"

namespace dvr {
namespace {

constexpr size_t kRecordSize = 36;
constexpr size_t kOffsetField = 4;
constexpr size_t kTimeField = 16;
// The index is read in chunks of whole records: large enough that a day's
// index takes a few dozen reads, small enough to stay in the cache.
constexpr size_t kRecordsPerChunk = 4096;

// The search over the records in file order. Each record either moves the
// offsets or ends the search.
class RangeSearch {
 public:
  RangeSearch(const SYSTEMTIME& rangeStart, bool hasRangeEnd, const SYSTEMTIME& rangeEnd)
      : rangeStart_(rangeStart), rangeEnd_(rangeEnd), hasRangeEnd_(hasRangeEnd) {}

  // False once the search is over: this record was the last one wanted, or
  // its time is not a valid date-time (the index ends there).
  bool Take(const uint8_t* record) {
    const SYSTEMTIME time = LoadSystemTime(record + kTimeField);
    if (!IsValidSystemTime(time)) return false;
    const uint32_t offset = LoadLe32(record + kOffsetField);
    if (!startFound_ && CompareDateTime(time, rangeStart_) >= 0) {
      startOffset_ = offset;
      startFound_ = true;
    }
    if (hasRangeEnd_ && !endPassed_) {
      if (CompareDateTime(time, rangeEnd_) > 0) {
        endPassed_ = true;
      } else {
        endOffset_ = offset;
      }
    }
    return !(startFound_ && (!hasRangeEnd_ || endPassed_));
  }

  uint32_t startOffset() const { return startOffset_; }
  uint32_t endOffset() const { return endOffset_; }

 private:
  const SYSTEMTIME rangeStart_;
  const SYSTEMTIME rangeEnd_;
  const bool hasRangeEnd_;
  bool startFound_ = false;
  bool endPassed_ = false;
  uint32_t startOffset_ = 0;
  uint32_t endOffset_ = 0;
};

}  // namespace

int FindIndexOffsets(const char* dataPath, const SYSTEMTIME& rangeStart, bool hasRangeEnd,
                     const SYSTEMTIME& rangeEnd, uint32_t* startOffset, uint32_t* endOffset) {
  if (startOffset == nullptr || endOffset == nullptr) return 0;
  *startOffset = 0;
  *endOffset = 0;
  if (dataPath == nullptr) return 0;
  ReadOnlyFile index(WithExtension(dataPath, ".idx").c_str());
  if (!index.IsOpen()) return 0;

  const auto chunk = std::make_unique_for_overwrite<uint8_t[]>(kRecordsPerChunk * kRecordSize);
  RangeSearch search(rangeStart, hasRangeEnd, rangeEnd);
  bool searching = true;
  while (searching) {
    const ptrdiff_t bytes = index.ReadFully({chunk.get(), kRecordsPerChunk * kRecordSize});
    // A read error ends the index like its end does; a partial record at the
    // end is not a record.
    const size_t records = bytes > 0 ? static_cast<size_t>(bytes) / kRecordSize : 0;
    for (size_t i = 0; i < records && searching; ++i) searching = search.Take(&chunk[i * kRecordSize]);
    if (records < kRecordsPerChunk) break;
  }
  *startOffset = search.startOffset();
  *endOffset = search.endOffset();
  return 1;
}

}  // namespace dvr
