// Fuzzes the status text parser in all four modes. Input: byte 0 picks the
// mode, byte 1 the delimiter (odd: line feed, even: the byte itself), byte 2
// the length of the file-match target taken from the bytes after it (255: a
// target of 259 letters with no terminator in its 260 bytes); the rest is the
// text. Targets are exactly as large as their records, on the heap, so
// that any overrun is caught.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "common/status_text.h"
#include "fuzz/common/fuzz_file.h"

using dvr::fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int mode = 1 + data[0] % 4;
  const char delimiter = (data[1] & 1) ? '\n' : static_cast<char>(data[1]);
  size_t pathLength = data[2];
  data += 3;
  size -= 3;
  pathLength = std::min(pathLength, size);
  std::vector<char> path(DVR_PATH_SIZE, 0);
  if (data[-1] == 255) {
    std::memset(path.data(), 'a', path.size());
  } else {
    std::memcpy(path.data(), data, pathLength);
  }
  data += pathLength;
  size -= pathLength;
  std::vector<char> text(data, data + size);
  text.push_back('\0');

  auto download = std::make_unique<DvrDownloadStatus>();
  download->status = 0xEE;
  int32_t repair = -12345;
  auto notice = std::make_unique<DvrEventNotice>();
  void* targets[] = {download.get(), &repair, notice.get(), path.data()};
  const int result = dvr::ParseStatusText(text.data(), delimiter, mode, targets[mode - 1]);

  Require(result >= 0 && result <= 7, "result code in 0..7");
  if (text[0] == '\0') Require(result == 0 && download->status == 0xEE, "empty text writes nothing");
  if (mode == dvr::kStatusDownload && text[0] != '\0') Require(download->status == result, "status byte is the result");
  if (mode == dvr::kStatusDownload) Require(std::memchr(download->filePath, 0, DVR_PATH_SIZE), "path terminated");
  if (mode == dvr::kStatusFileMatch && result == dvr::kStatusFileMatched) {
    Require(std::memchr(path.data(), 0, DVR_PATH_SIZE), "a rewritten target is terminated");
  }
  if (mode == dvr::kStatusEvent) {
    const DvrEventNotice zero{};
    Require(std::memcmp(notice->reserved1, zero.reserved1, sizeof zero.reserved1) == 0 && notice->reserved2 == 0,
            "reserved bytes untouched");
  }
  return 0;
}
