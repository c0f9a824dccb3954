// The time-range search over index records, one record at a time in file
// order. The readers of the index feed it; it decides where the range starts
// and ends and when reading may stop.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/le_bytes.h"
#include "dvr/types.h"

namespace dvr {

constexpr size_t kIndexRecordSize = 36;

class IndexRangeSearch {
 public:
  IndexRangeSearch(const SYSTEMTIME& rangeStart, bool hasRangeEnd, const SYSTEMTIME& rangeEnd)
      : startKey_(BoundKey(rangeStart)), endKey_(BoundKey(rangeEnd)), hasRangeEnd_(hasRangeEnd) {}

  // Takes the next 36-byte record. False once the search is over: this record
  // was the last one wanted, or its time is not a valid date-time (the index
  // ends there).
  bool Take(const uint8_t* record) {
    const std::optional<uint64_t> key = ValidTimeKey(record + kTimeField);
    if (!key) return false;
    const uint32_t offset = LoadLe32(record + kOffsetField);
    if (!startFound_ && *key >= startKey_) {
      startOffset_ = offset;
      startFound_ = true;
    }
    if (hasRangeEnd_ && !endPassed_) {
      if (*key > endKey_) {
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
  static constexpr size_t kOffsetField = 4;
  static constexpr size_t kTimeField = 16;

  // A date-time as one number that orders like CompareDateTime: year down to
  // second, 8 bits for each field after the year.
  static constexpr uint64_t Key(uint64_t year, uint64_t month, uint64_t day, uint64_t hour, uint64_t minute,
                                uint64_t second) {
    return year << 40 | month << 32 | day << 24 | hour << 16 | minute << 8 | second;
  }

  // The key of a stored time (a SYSTEMTIME at p), or nothing when the time is
  // not valid (the same rule as IsValidSystemTime). Day of week and
  // milliseconds take no part.
  static std::optional<uint64_t> ValidTimeKey(const uint8_t* p) {
    const uint32_t year = LoadLe16(p), month = LoadLe16(p + 2), day = LoadLe16(p + 6);
    const uint32_t hour = LoadLe16(p + 8), minute = LoadLe16(p + 10), second = LoadLe16(p + 12);
    if (year > 9999 || month - 1 > 11 || day - 1 > 30 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return Key(year, month, day, hour, minute, second);
  }

  // A range bound may hold any 16-bit values. Capping each field after the
  // year at 255 keeps it above every valid value of that field, so the bound's
  // key compares with every valid time's key as the two times compare.
  static uint64_t BoundKey(const SYSTEMTIME& t) {
    const auto cap = [](WORD field) { return uint64_t{std::min<WORD>(field, 255)}; };
    return Key(t.wYear, cap(t.wMonth), cap(t.wDay), cap(t.wHour), cap(t.wMinute), cap(t.wSecond));
  }

  const uint64_t startKey_;
  const uint64_t endKey_;
  const bool hasRangeEnd_;
  bool startFound_ = false;
  bool endPassed_ = false;
  uint32_t startOffset_ = 0;
  uint32_t endOffset_ = 0;
};

}  // namespace dvr
