// Fuzzes the index range search over arbitrary index contents. Input: two
// 16-byte SYSTEMTIMEs (range start and end) and a flag byte (bit 0: the range
// has an end), then the index file. The result must agree with the plain
// reading of the search rule.
#include <cstdint>
#include <span>

#include "common/le_bytes.h"
#include "common/recorded_files.h"
#include "common/tests/index_reference.h"
#include "fuzz/common/fuzz_file.h"

using dvr::fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 33) return 0;
  const SYSTEMTIME from = dvr::LoadSystemTime(data);
  const SYSTEMTIME to = dvr::LoadSystemTime(data + 16);
  const bool hasEnd = (data[32] & 1) != 0;
  const std::span<const uint8_t> index(data + 33, size - 33);
  dvr::fuzzing::WriteInput("rec.idx", index);

  uint32_t start = 1, end = 1;
  const int result = dvr::FindIndexOffsets(dvr::fuzzing::Folder().Path("rec.qiv").c_str(), from, hasEnd, to, &start, &end);
  const dvr::testing::ReferenceOffsets expected = dvr::testing::ReferenceIndexSearch(index, from, hasEnd, to);
  Require(result == 1, "an index that exists is read");
  Require(start == expected.start && end == expected.end, "offsets agree with the rule");
  return 0;
}
