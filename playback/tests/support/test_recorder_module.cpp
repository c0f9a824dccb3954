// A recorder module for the playback tests, built as libCapturo.so in a
// folder of its own. It answers GetFileName with whatever file the test says
// is being recorded for a play slot; the TEST_ exports let the test say so.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "dvr/recorder_module.h"

namespace {
std::mutex mutex;
std::string recordingPath[17];  // by play slot index; empty: nothing recorded
int answer = 1;
int calls = 0;
}  // namespace

extern "C" {

DVR_EXPORT int GetFileName(int slotIndex, char* buffer) {
  std::lock_guard lock(mutex);
  ++calls;
  if (slotIndex < 1 || slotIndex > 16 || recordingPath[slotIndex].empty()) return 0;
  // Filled like a careless module: the whole buffer, without a terminating NUL
  // when the path is long enough.
  std::memset(buffer, 0, DVR_RECORDER_FILE_NAME_SIZE);
  std::memcpy(buffer, recordingPath[slotIndex].data(),
              std::min<size_t>(recordingPath[slotIndex].size(), DVR_RECORDER_FILE_NAME_SIZE));
  return answer;
}

// path NULL or empty: nothing is recorded for the slot.
DVR_EXPORT void TEST_RecorderSetFile(int slotIndex, const char* path) {
  std::lock_guard lock(mutex);
  if (slotIndex >= 1 && slotIndex <= 16) recordingPath[slotIndex] = path ? path : "";
}

DVR_EXPORT void TEST_RecorderReset(void) {
  std::lock_guard lock(mutex);
  for (std::string& path : recordingPath) path.clear();
  answer = 1;
  calls = 0;
}

DVR_EXPORT int TEST_RecorderCalls(void) {
  std::lock_guard lock(mutex);
  return calls;
}

}  // extern "C"
