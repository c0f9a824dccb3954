// Recordings for the playback tests, written by the recorder module's own
// writer (its core, with a clock the test moves): numbered pictures at a
// frame rate from a start time, with sound if asked, as the live road would
// write them, in seconds of wall time rather than the recording's length.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dvr/types.h"

namespace dvrengine::testing {

struct RecordingPlan {
  uint8_t codec = 1;            // DVR_MEDIA_CODEC_MJPEG or DVR_MEDIA_CODEC_H264
  int pictures = 250;
  int intervalMs = 40;          // 25 a second
  int keyEvery = 10;            // H.264 only
  bool sound = false;           // 320 bytes of mu-law every picture
  SYSTEMTIME start{};           // the device time of the first picture; a fixed day if left 0
  std::string name = "cam";     // the recording's name, its file name's start
};

class MadeRecordings {
 public:
  // databaseModule: a log database library to log the recordings in, or null.
  explicit MadeRecordings(void* databaseModule = nullptr);
  ~MadeRecordings();
  MadeRecordings(const MadeRecordings&) = delete;
  MadeRecordings& operator=(const MadeRecordings&) = delete;

  // Writes the recording and returns its data file's path; picture k
  // carries number k and stamp k * intervalMs.
  std::string Make(const RecordingPlan& plan);
  // A folder of the test's own, removed with it.
  std::string Folder() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// 2024-03-05 14:03:07.000
SYSTEMTIME DefaultStart();

}  // namespace dvrengine::testing
