#include "live/tests/frames/support/frame_recorder.h"

#include <stdexcept>
#include <string>

#include "dvr/platform.h"

namespace onwatch::testing {

HMODULE FrameRecorderModule() {
  static HMODULE module = [] {
    const std::string path = std::string(ONWATCH_FRAME_RECORDER_DIR) + "/OnwatchFrameRecorder.dll";
    HMODULE loaded = LoadLibraryA(path.c_str());
    if (loaded == nullptr) throw std::runtime_error("cannot load " + path);
    return loaded;
  }();
  return module;
}

std::vector<HandOff> TakeHandOffs() {
  std::vector<HandOff> handOffs;
  auto take = reinterpret_cast<void (*)(std::vector<HandOff>*)>(
      GetProcAddress(FrameRecorderModule(), "TestFrameRecorder_Take"));
  if (take != nullptr) take(&handOffs);
  return handOffs;
}

void SetRecording(int session, int answer) {
  auto set = reinterpret_cast<void (*)(int, int)>(
      GetProcAddress(FrameRecorderModule(), "TestFrameRecorder_SetRecording"));
  if (set != nullptr) set(session, answer);
}

}  // namespace onwatch::testing
