// Builders of recording file contents (data-file headers, index records,
// group files) in their stored little-endian form.
#pragma once

#include <cstdint>
#include <vector>

#include "dvr/types.h"

namespace dvr::testing {

constexpr size_t kIndexRecordSize = 36;
constexpr size_t kHeaderSize = 80;

inline SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME time{};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  time.wHour = hour;
  time.wMinute = minute;
  time.wSecond = second;
  return time;
}

inline void PutLe16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

inline void PutLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  PutLe16(bytes, at, static_cast<uint16_t>(value));
  PutLe16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

inline void PutTime(std::vector<uint8_t>& bytes, size_t at, const SYSTEMTIME& t) {
  const WORD fields[] = {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
  for (size_t i = 0; i < 8; ++i) PutLe16(bytes, at + 2 * i, fields[i]);
}

// Appends one index record: data-file offset and time; the other bytes are
// filled with a pattern, as the recorder's own fields would be.
inline void AppendIndexRecord(std::vector<uint8_t>& index, uint32_t offset, const SYSTEMTIME& time) {
  const size_t at = index.size();
  index.resize(at + kIndexRecordSize, 0xA5);
  PutLe32(index, at + 4, offset);
  PutTime(index, at + 16, time);
}

inline std::vector<uint8_t> RecordingHeader(const SYSTEMTIME& start, uint32_t firstStamp, uint32_t lastStamp) {
  std::vector<uint8_t> header(kHeaderSize, 0x5A);
  PutTime(header, 8, start);
  PutLe32(header, 40, firstStamp);
  PutLe32(header, 44, lastStamp);
  return header;
}

inline std::vector<uint8_t> GroupFile(int32_t parts) {
  std::vector<uint8_t> group(8, 0);
  PutLe32(group, 4, static_cast<uint32_t>(parts));
  return group;
}

}  // namespace dvr::testing
