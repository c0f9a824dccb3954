// FormatDateTime with arbitrary ticks, status, buffer size and format. Bytes
// 0-7: ticks; byte 8: status; bytes 9-10: the buffer size (0..2047); the rest
// is the format. The buffer is exactly as large as its size, on the heap, so
// that any write past it is caught.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "fuzz/common/fuzz_file.h"
#include "live/src/datetime/format_date_time.h"

using dvr::fuzzing::Require;
using onwatch::DateTimeStatus;
using onwatch::DateTimeValue;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 11) return 0;
  DateTimeValue value;
  std::memcpy(&value.ticks, data, sizeof value.ticks);
  value.status = static_cast<DateTimeStatus>(data[8] % 3);
  const size_t bufferSize = (data[9] | (data[10] << 8)) % 2048;
  const std::string_view format(reinterpret_cast<const char*>(data + 11), size - 11);

  std::vector<char> buffer(bufferSize);
  const char* text = onwatch::FormatDateTime(value, buffer, format);
  if (bufferSize == 0 || value.status == DateTimeStatus::kNull) {
    Require(text == nullptr, "null for an empty buffer or a null value");
    return 0;
  }
  Require(text == buffer.data(), "the buffer is returned");
  Require(std::memchr(buffer.data(), 0, bufferSize) != nullptr, "the text is terminated within the buffer");
  return 0;
}
