// What a file open asks for, read out of the playback library's open request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dvrengine {

struct OpenParams {
  std::string path;
  uint32_t startOffset = 0;  // a frame record of the data file; 0 = its first
  uint32_t endOffset = 0;    // the record of the last second to play; 0 = to the end
  bool audio = false;        // deliver the sound
  bool recording = false;    // the file is still being written: follow it
  bool backward = false;
  int level = 0;             // speed level 0..4
  uint8_t streamSelector = 0;
};

// Nothing when the request is null, its path is empty or unterminated, or
// its direction or level is out of range.
std::optional<OpenParams> ReadOpenRequest(const void* request);

}  // namespace dvrengine
