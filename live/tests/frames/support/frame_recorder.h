// What the picture tests read of the shared recorder module: each hand-off of
// recording data (Get_BitsImage_Handle) with what it carried.
#pragma once

#include <cstdint>
#include <vector>

#include "dvr/types.h"
#include "live/tests/support/test_modules.h"

namespace onwatch::testing {

struct HandOff {
  int session = 0;
  const void* recordingData = nullptr;
  uint8_t dataKind = 0;       // of the bits record handed over
  uint8_t stateA = 0;         // the two recording state bytes
  uint8_t stateB = 0;
};

// The recorder module the picture tests start the library with.
HMODULE FrameRecorderModule();
// The hand-offs since the last call (the module's other calls are dropped).
std::vector<HandOff> TakeHandOffs();

}  // namespace onwatch::testing
