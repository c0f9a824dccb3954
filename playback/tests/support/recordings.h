// Recorded files made by the tests: data files with their 80-byte header and
// index files of 36-byte records, in a folder of their own that goes away
// with the object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/testing/temp_folder.h"
#include "dvr/types.h"

namespace rewindor::testing {

// Stream kinds of the data file header.
inline constexpr uint8_t kVideoWithAudio = 3;
inline constexpr uint8_t kVideoOnly = 1;

struct IndexRecord {
  SYSTEMTIME time;
  uint32_t offset;
};

SYSTEMTIME At(int hour, int minute, int second);

class RecordingFolder {
 public:
  // The full path of name inside the folder (nothing is written).
  std::string Path(std::string_view name) const;
  // Writes a data file and returns its path.
  std::string DataFile(std::string_view name, uint8_t streamKind = kVideoOnly) const;
  // Writes the index of a data file (dir/base.idx beside dir/base.qiv).
  void Index(const std::string& dataPath, const std::vector<IndexRecord>& records) const;

 private:
  dvr::testing::TempFolder folder_;
};

}  // namespace rewindor::testing
