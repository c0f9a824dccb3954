// Fuzzes the data-file header reader over arbitrary file contents.
#include <cstdint>

#include "common/date_time.h"
#include "common/recorded_files.h"
#include "fuzz/common/fuzz_file.h"

using dvr::fuzzing::Require;

// Writes the input as a data file, reads its header back and checks that success is reported just
// for plausible headers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = dvr::fuzzing::WriteInput("rec.qiv", {data, size});
  SYSTEMTIME start{};
  uint32_t length = 0;
  const int result = dvr::ReadRecordingHeader(path.c_str(), &start, &length);
  Require(result == 0 || result == 1, "result 0 or 1");
  // A 79-byte file must give 0, however good its start time looks.
  if (result == 1) Require(size >= 80 && dvr::IsValidSystemTime(start), "success needs a whole, valid header");
  return 0;
}
