// One recording on the device's disk, as its search lists name it.
#pragma once

#include <cstdint>
#include <string>

namespace dvrsim {

struct RecordingEntry {
  std::string name;         // one word, at most 15 characters: what a download asks for
  int channel = 1;
  int64_t start = 0;        // device milliseconds of its first picture
  int seconds = 0;          // how long it lasts
  int parts = 1;            // data files of the recording
  std::string kind = "timer";  // "timer", "motion" or "alarm": what made the device record it
};

// The files of a recording a download fetches.
enum class RecordingFile { kData, kIndex, kGroup };

struct RecordingFetch {
  RecordingEntry recording;
  RecordingFile file = RecordingFile::kData;
  int part = 0;
};

}  // namespace dvrsim
