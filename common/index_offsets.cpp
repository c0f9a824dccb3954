// The time-range search over a recording's index file: turns a range of
// date-times into the data-file offsets where playing starts and ends.
#include <memory>

#include "common/index_search.h"
#include "common/read_only_file.h"
#include "common/recorded_files.h"
#include "common/recorded_paths.h"

namespace dvr {
namespace {

// The index is read in chunks of whole records: large enough that a day's
// index takes a few dozen reads, small enough to stay in the cache.
constexpr size_t kRecordsPerChunk = 4096;
constexpr size_t kChunkSize = kRecordsPerChunk * kIndexRecordSize;

}  // namespace

int FindIndexOffsets(const char* dataPath, const SYSTEMTIME& rangeStart, bool hasRangeEnd,
                     const SYSTEMTIME& rangeEnd, uint32_t* startOffset, uint32_t* endOffset) {
  if (startOffset == nullptr || endOffset == nullptr) return 0;
  *startOffset = 0;
  *endOffset = 0;
  if (dataPath == nullptr) return 0;
  ReadOnlyFile index(WithExtension(dataPath, ".idx").c_str());
  if (!index.IsOpen()) return 0;

  const auto chunk = std::make_unique_for_overwrite<uint8_t[]>(kChunkSize);
  IndexRangeSearch search(rangeStart, hasRangeEnd, rangeEnd);
  bool searching = true;
  while (searching) {
    const ptrdiff_t bytes = index.ReadFully({chunk.get(), kChunkSize});
    // A read error ends the index like its end does; a partial record at the
    // end is not a record.
    const size_t records = bytes > 0 ? static_cast<size_t>(bytes) / kIndexRecordSize : 0;
    for (size_t i = 0; i < records && searching; ++i) searching = search.Take(&chunk[i * kIndexRecordSize]);
    if (records < kRecordsPerChunk) break;
  }
  *startOffset = search.startOffset();
  *endOffset = search.endOffset();
  return 1;
}

}  // namespace dvr
