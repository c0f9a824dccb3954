// What a recording is told when it starts, fixed for its whole life.
#pragma once

#include <cstdint>
#include <string>

#include "dvr/types.h"
#include "recorder/src/log/recording_log.h"

namespace capturo {

struct RecordingPlan {
  int session = 0;
  std::string deviceAddress;  // as the host named it, for the log
  std::string deviceFolder;   // full path of the device's folder, which exists
  std::string name;           // the recording's name, made safe when paths are built
  LogKind firstPartKind = LogKind::kManualRecording;
  uint64_t splitBytes = 0;    // a part is full at this size; 0: no limit
  uint64_t splitMs = 0;       // or after this long; 0: no limit
};

}  // namespace capturo
