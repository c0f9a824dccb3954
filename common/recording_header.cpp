// The 80-byte header of a recording data file: start time and length.
#include <array>

#include "common/date_time.h"
#include "common/le_bytes.h"
#include "common/read_only_file.h"
#include "common/recorded_files.h"

namespace dvr {
namespace {

constexpr size_t kHeaderSize = 80;
constexpr size_t kStartTimeOffset = 8;
constexpr size_t kFirstStampOffset = 40;
constexpr size_t kLastStampOffset = 44;

// The stamps are a 32-bit counter that may wrap between the first and the
// last. A last stamp of 0 below the first gives -1 (all ones); any other
// wrapped pair gives one less than the modular difference.
uint32_t LengthFromStamps(uint32_t first, uint32_t last) {
  if (last >= first) return last - first;
  if (last == 0) return UINT32_MAX;
  return last - first - 1;
}

}  // namespace

int ReadRecordingHeader(const char* dataPath, SYSTEMTIME* startTime, uint32_t* length) {
  if (startTime == nullptr || length == nullptr) return 0;
  std::array<uint8_t, kHeaderSize> header;
  ReadOnlyFile file(dataPath);
  if (file.ReadFully(header) != static_cast<ptrdiff_t>(header.size())) return 0;
  const SYSTEMTIME start = LoadSystemTime(&header[kStartTimeOffset]);
  if (!IsValidSystemTime(start)) return 0;
  *startTime = start;
  *length = LengthFromStamps(LoadLe32(&header[kFirstStampOffset]), LoadLe32(&header[kLastStampOffset]));
  return 1;
}

}  // namespace dvr
