// Fuzzes the index range search over arbitrary index contents, also past the
// first chunk the search reads (indexes of several hundred kilobytes). The
// result must agree with the plain reading of the search rule.
//
// Input: two 16-byte SYSTEMTIMEs (range start and end) and a flag byte (bit 0:
// the range has an end; bit 1: the index begins with a run of records), then,
// with the run, its length (16-bit little-endian, up to 16383 records) and its
// 36-byte record, which is repeated with its data offset counting up by one
// per record; then the rest of the index file.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "common/le_bytes.h"
#include "common/recorded_files.h"
#include "common/tests/index_reference.h"
#include "fuzz/common/fuzz_file.h"

using dvr::fuzzing::Require;

namespace {

constexpr size_t kRecordSize = 36;
constexpr size_t kOffsetField = 4;
constexpr size_t kMostRunRecords = 16383;

void StoreLe32(uint8_t* p, uint32_t value) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(value >> (8 * k));
}

// The index file the input describes.
std::vector<uint8_t> IndexOf(const uint8_t* data, size_t size, bool withRun) {
  std::vector<uint8_t> index;
  if (withRun) {
    if (size < 2 + kRecordSize) return index;
    const size_t records = dvr::LoadLe16(data) % (kMostRunRecords + 1);
    const uint8_t* record = data + 2;
    const uint32_t firstOffset = dvr::LoadLe32(record + kOffsetField);
    index.resize(records * kRecordSize);
    for (size_t k = 0; k < records; ++k) {
      uint8_t* at = &index[k * kRecordSize];
      std::memcpy(at, record, kRecordSize);
      StoreLe32(at + kOffsetField, firstOffset + static_cast<uint32_t>(k));
    }
    data += 2 + kRecordSize;
    size -= 2 + kRecordSize;
  }
  index.insert(index.end(), data, data + size);
  return index;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 33) return 0;
  const SYSTEMTIME from = dvr::LoadSystemTime(data);
  const SYSTEMTIME to = dvr::LoadSystemTime(data + 16);
  const bool hasEnd = (data[32] & 1) != 0;
  const std::vector<uint8_t> index = IndexOf(data + 33, size - 33, (data[32] & 2) != 0);
  dvr::fuzzing::WriteInput("rec.idx", index);

  uint32_t start = 1, end = 1;
  const int result = dvr::FindIndexOffsets(dvr::fuzzing::Folder().Path("rec.qiv").c_str(), from, hasEnd, to, &start, &end);
  const dvr::testing::ReferenceOffsets expected = dvr::testing::ReferenceIndexSearch(index, from, hasEnd, to);
  Require(result == 1, "an index that exists is read");
  Require(start == expected.start && end == expected.end, "offsets agree with the rule");
  return 0;
}
