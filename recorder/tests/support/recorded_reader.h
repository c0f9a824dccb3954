// Reads what the recorder wrote the way a player reads it: the data file's
// header, then frame record after frame record through the media format
// until the file ends or a record is not whole; and the index records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dvr/recording_media.h"

namespace capturo::testing {

struct ReadFrame {
  DvrMediaFrameHeader header;
  std::vector<uint8_t> payload;
  uint64_t offset;  // of the record in the data file
};

struct ReadRecording {
  DvrRecordingHeader header{};
  std::vector<ReadFrame> frames;
  uint64_t fileSize = 0;
  uint64_t wholeBytes = 0;  // header and whole records; the rest is a torn record
};

// Nothing when the file cannot be read or has no whole header.
std::optional<ReadRecording> ReadDataFile(const std::string& path);
std::vector<DvrIndexRecord> ReadIndexFile(const std::string& path);
// The index path of a data file, as the common readers derive it.
std::string IndexOf(const std::string& dataPath);

}  // namespace capturo::testing
