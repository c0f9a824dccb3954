// The hand-offs of recording data, read from the shared recorder module.
#include "live/tests/frames/support/frame_recorder.h"

namespace onwatch::testing {

HMODULE FrameRecorderModule() { return TestRecorderModule(); }

std::vector<HandOff> TakeHandOffs() {
  std::vector<HandOff> handOffs;
  for (const RecorderCall& call : TakeRecorderCalls()) {
    if (call.function != "Get_BitsImage_Handle") continue;
    handOffs.push_back({call.session, call.recordingData, call.dataKind, call.stateA, call.stateB});
  }
  return handOffs;
}

}  // namespace onwatch::testing
