// Recorded files for the tests.
#include "playback/tests/support/recordings.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace rewindor::testing {

// Builds small recordings in a temporary folder for tests to read back. DataFile writes a header
// with just a start time and stream kind set, and Index puts an .idx file beside the path DataFile
// returned. At keeps to one fixed day, so its times differ only by the clock.
SYSTEMTIME At(int hour, int minute, int second) {
  SYSTEMTIME time{};
  time.wYear = 2011;
  time.wMonth = 4;
  time.wDay = 17;
  time.wHour = static_cast<WORD>(hour);
  time.wMinute = static_cast<WORD>(minute);
  time.wSecond = static_cast<WORD>(second);
  return time;
}

std::string RecordingFolder::Path(std::string_view name) const { return folder_.Path(name); }

std::string RecordingFolder::DataFile(std::string_view name, uint8_t streamKind) const {
  std::array<uint8_t, 96> bytes{};  // an 80-byte header and a little media data
  const SYSTEMTIME start = At(10, 0, 0);
  // A SYSTEMTIME is 16 bytes, so the start time fills bytes 8 to 23 of the header.
  std::memcpy(bytes.data() + 8, &start, sizeof start);
  bytes[58] = streamKind;
  const std::string path = Path(name);
  // The temporary stream closes at the end of this statement, so the file is written out before
  // its path is returned.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

void RecordingFolder::Index(const std::string& dataPath, const std::vector<IndexRecord>& records) const {
  const std::string indexPath = std::filesystem::path(dataPath).replace_extension(".idx").string();
  std::ofstream out(indexPath, std::ios::binary);
  for (const IndexRecord& record : records) {
    std::array<uint8_t, 36> bytes{};
    // The offset takes bytes 4 to 7 of the record and the time bytes 16 to 31; the rest stay zero.
    std::memcpy(bytes.data() + 4, &record.offset, sizeof record.offset);
    std::memcpy(bytes.data() + 16, &record.time, sizeof record.time);
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
}

}  // namespace rewindor::testing
