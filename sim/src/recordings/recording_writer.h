// A small writer of the recording media format (dvr/recording_media.h): one
// part's data file with its index, and a recording's group file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dvr/recording_media.h"

namespace dvrsim {

struct PartFacts {
  int64_t start = 0;  // device milliseconds of stamp 0
  int width = 0, height = 0, rate = 0;
  int channel = 0;
  int partNumber = 0;
  bool audio = false;
};

class RecordingWriter {
 public:
  // Writes base.qiv (or base_k.qiv) and its index; false when it cannot.
  RecordingWriter(std::string dataPath, std::string indexPath, PartFacts facts);
  ~RecordingWriter();
  RecordingWriter(const RecordingWriter&) = delete;
  RecordingWriter& operator=(const RecordingWriter&) = delete;

  bool ok() const { return file_ != nullptr && ok_; }
  void AddVideo(uint32_t stampMs, std::string_view jpeg);
  void AddAudio(uint32_t stampMs, std::string_view mulaw);
  // Writes the final header and the index, and closes both files.
  bool Finish();

 private:
  void AddFrame(uint8_t kind, uint8_t codec, uint32_t stampMs, std::string_view payload);
  void WriteHeader();

  const std::string dataPath_, indexPath_;
  const PartFacts facts_;
  std::FILE* file_ = nullptr;
  bool ok_ = true;
  uint32_t offset_ = DVR_RECORDING_HEADER_SIZE;
  bool anyFrame_ = false;
  uint32_t firstStamp_ = 0, lastStamp_ = 0;
  uint32_t videoFrames_ = 0;
  std::vector<DvrIndexRecord> index_;
};

// The group file of a recording of `parts` parts.
bool WriteGroupFile(const std::string& path, int parts);

// The CRC-32 of a frame's payload (the zlib polynomial).
uint32_t PayloadCrc(std::string_view payload);

}  // namespace dvrsim
