// The index range search written as a plain reading of its rule, one record
// at a time with the date-time checks: the reference that the fast search is
// checked against in tests and under the fuzzer.
#pragma once

#include <cstdint>
#include <span>

#include "common/date_time.h"
#include "common/le_bytes.h"

namespace dvr::testing {

struct ReferenceOffsets {
  uint32_t start = 0;
  uint32_t end = 0;
};

inline ReferenceOffsets ReferenceIndexSearch(std::span<const uint8_t> index, const SYSTEMTIME& from, bool hasEnd,
                                             const SYSTEMTIME& to) {
  ReferenceOffsets offsets;
  bool startFound = false;
  bool endPassed = false;
  for (size_t at = 0; at + 36 <= index.size(); at += 36) {
    const SYSTEMTIME time = LoadSystemTime(&index[at + 16]);
    const uint32_t offset = LoadLe32(&index[at + 4]);
    if (!IsValidSystemTime(time)) break;
    if (!startFound && CompareDateTime(time, from) >= 0) {
      offsets.start = offset;
      startFound = true;
    }
    if (hasEnd && !endPassed) {
      if (CompareDateTime(time, to) > 0) {
        endPassed = true;
      } else {
        offsets.end = offset;
      }
    }
    if (startFound && (!hasEnd || endPassed)) break;
  }
  return offsets;
}

}  // namespace dvr::testing
