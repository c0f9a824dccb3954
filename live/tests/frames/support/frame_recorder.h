// The recorder module of the picture tests: a small shared library whose
// Get_BitsImage_Handle keeps what each hand-off carried, and whose
// IsRecording answers what the test set.
#pragma once

#include <cstdint>
#include <vector>

#include "dvr/types.h"

namespace onwatch::testing {

struct HandOff {
  int session = 0;
  const void* recordingData = nullptr;
  uint8_t dataKind = 0;       // of the bits record handed over
  uint8_t stateA = 0;         // the two recording state bytes
  uint8_t stateB = 0;
};

HMODULE FrameRecorderModule();
std::vector<HandOff> TakeHandOffs();
// What IsRecording(session) answers from now on (0 until set).
void SetRecording(int session, int answer);

}  // namespace onwatch::testing
