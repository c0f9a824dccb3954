// The test recorder module (built as libCapturo.so in the test modules
// folder): the five recorder exports, each call kept for the test, with
// answers the test sets through the TEST_ exports.
#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/testing/test_modules.h"
#include "dvr/onwatch.h"
#include "dvr/recorder_module.h"

using dvr::testing::RecorderCall;

namespace {

constexpr int kSlots = 16;

struct Kept {
  std::mutex mutex;
  std::vector<RecorderCall> calls;
  std::array<int, ONWATCH_MAX_SESSIONS + 1> recording{};  // IsRecording's answer by session
  std::array<std::string, kSlots + 1> files;              // GetFileName's file by play slot index
  int fileNameCalls = 0;
};

Kept& State() {
  static Kept kept;
  return kept;
}

void Add(RecorderCall call) {
  std::lock_guard lock(State().mutex);
  State().calls.push_back(std::move(call));
}

std::string Text(const char* text) { return text ? text : ""; }

}  // namespace

extern "C" {

DVR_EXPORT int RecInitial(int session, const char* address, const char* name, int mode) {
  RecorderCall call;
  call.function = "RecInitial";
  call.session = session;
  call.text1 = Text(address);
  call.text2 = Text(name);
  call.mode = mode;
  Add(std::move(call));
  return 1;
}

DVR_EXPORT int Get_BitsImage_Handle(int session, void* data, void* bitsRecord, unsigned char* state) {
  RecorderCall call;
  call.function = "Get_BitsImage_Handle";
  call.session = session;
  call.recordingData = data;
  if (bitsRecord) call.dataKind = static_cast<const DvrLiveBits*>(bitsRecord)->dataKind;
  if (state) {
    call.stateA = state[0];
    call.stateB = state[1];
  }
  Add(std::move(call));
  return 1;
}

DVR_EXPORT int IsRecording(int session) {
  std::lock_guard lock(State().mutex);
  return session >= 1 && session <= ONWATCH_MAX_SESSIONS ? State().recording[session] : 0;
}

DVR_EXPORT int UpdateTitle(int session, const char* title) {
  RecorderCall call;
  call.function = "UpdateTitle";
  call.session = session;
  call.text1 = Text(title);
  Add(std::move(call));
  return 1;
}

DVR_EXPORT int GetFileName(int slotIndex, char* buffer) {
  std::lock_guard lock(State().mutex);
  ++State().fileNameCalls;
  if (slotIndex < 1 || slotIndex > kSlots || State().files[slotIndex].empty()) return 0;
  // Filled like a careless module: the whole buffer, without a terminating NUL
  // when the path is long enough.
  const std::string& path = State().files[slotIndex];
  std::memset(buffer, 0, DVR_RECORDER_FILE_NAME_SIZE);
  std::memcpy(buffer, path.data(), std::min<size_t>(path.size(), DVR_RECORDER_FILE_NAME_SIZE));
  return 1;
}

DVR_EXPORT void TEST_RecorderReset(void) {
  std::lock_guard lock(State().mutex);
  State().calls.clear();
  State().recording.fill(0);
  for (std::string& file : State().files) file.clear();
  State().fileNameCalls = 0;
}

DVR_EXPORT void TEST_RecorderTakeCalls(std::vector<RecorderCall>* out) {
  std::lock_guard lock(State().mutex);
  out->swap(State().calls);
  State().calls.clear();
}

DVR_EXPORT void TEST_RecorderSetRecording(int session, int answer) {
  std::lock_guard lock(State().mutex);
  if (session >= 1 && session <= ONWATCH_MAX_SESSIONS) State().recording[session] = answer;
}

// path NULL or empty: nothing is recorded for the slot.
DVR_EXPORT void TEST_RecorderSetFile(int slotIndex, const char* path) {
  std::lock_guard lock(State().mutex);
  if (slotIndex >= 1 && slotIndex <= kSlots) State().files[slotIndex] = Text(path);
}

DVR_EXPORT int TEST_RecorderFileNameCalls(void) {
  std::lock_guard lock(State().mutex);
  return State().fileNameCalls;
}

}  // extern "C"
