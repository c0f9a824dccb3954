// The test recorder module: records the calls of the live library.
#include <mutex>
#include <string>
#include <vector>

#include "dvr/types.h"
#include "live/tests/support/test_modules.h"

namespace {
std::mutex g_mutex;
std::vector<onwatch::testing::RecorderCall>& Calls() {
  static std::vector<onwatch::testing::RecorderCall> calls;
  return calls;
}
// Takes g_mutex itself, so a caller must not already hold the lock, as std::mutex is not
// recursive.
void Add(onwatch::testing::RecorderCall call) {
  std::lock_guard lock(g_mutex);
  Calls().push_back(std::move(call));
}
}  // namespace

extern "C" DVR_EXPORT int RecInitial(int session, const char* address, const char* name, int mode) {
  Add({"RecInitial", session, address ? address : "", name ? name : "", mode});
  return 1;
}
extern "C" DVR_EXPORT int Get_BitsImage_Handle(int session, void*, void*, unsigned char*) {
  // The three pointer arguments are left out of the record; only the session is kept.
  Add({"Get_BitsImage_Handle", session, "", "", 0});
  return 1;
}
// Answers 1 for session 1 only and adds no record, so such queries do not show up in what
// TestRecorder_Take returns.
extern "C" DVR_EXPORT int IsRecording(int session) { return session == 1; }
extern "C" DVR_EXPORT int UpdateTitle(int session, const char* title) {
  Add({"UpdateTitle", session, title ? title : "", "", 0});
  return 1;
}
extern "C" DVR_EXPORT void TestRecorder_Take(std::vector<onwatch::testing::RecorderCall>* out) {
  std::lock_guard lock(g_mutex);
  out->swap(Calls());
  Calls().clear();
}
