// The picture tests' recorder module (built as its own shared library).
#include <mutex>
#include <vector>

#include "dvr/onwatch.h"
#include "live/tests/frames/support/frame_recorder.h"

namespace {
// A recorder module that notes each hand-off of recording data for the tests and answers the
// library's other calls with fixed or preset values. The tests empty the list and preset the
// answers through the TestFrameRecorder exports; one mutex guards both, as calls can come from
// several threads.
std::mutex g_mutex;
std::vector<onwatch::testing::HandOff> g_handOffs;
int g_recording[ONWATCH_MAX_SESSIONS + 1] = {};
}  // namespace

extern "C" DVR_EXPORT int Get_BitsImage_Handle(int session, void* data, void* bitsRecord, unsigned char* state) {
  const auto* bits = static_cast<const DvrLiveBits*>(bitsRecord);
  std::lock_guard lock(g_mutex);
  // The kind and state bytes are copied, but of the data only the address is kept.
  g_handOffs.push_back({session, data, bits->dataKind, state[0], state[1]});
  return 1;
}

extern "C" DVR_EXPORT int IsRecording(int session) {
  std::lock_guard lock(g_mutex);
  return session >= 1 && session <= ONWATCH_MAX_SESSIONS ? g_recording[session] : 0;
}

extern "C" DVR_EXPORT int RecInitial(int, const char*, const char*, int) { return 1; }
extern "C" DVR_EXPORT int UpdateTitle(int, const char*) { return 1; }

extern "C" DVR_EXPORT void TestFrameRecorder_Take(std::vector<onwatch::testing::HandOff>* out) {
  std::lock_guard lock(g_mutex);
  out->swap(g_handOffs);
  // The swap moves whatever the caller's vector held into the list, so it is cleared to begin
  // empty.
  g_handOffs.clear();
}

extern "C" DVR_EXPORT void TestFrameRecorder_SetRecording(int session, int answer) {
  std::lock_guard lock(g_mutex);
  if (session >= 1 && session <= ONWATCH_MAX_SESSIONS) g_recording[session] = answer;
}
