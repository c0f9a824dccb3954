// The host side of the playback tests: the shared message window whose queue
// the test reads, and logs of the display and play callbacks (which run on
// engine threads, so the logs lock).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "common/testing/message_window.h"
#include "dvr/platform.h"
#include "dvr/rewindor.h"

namespace rewindor::testing {

using dvr::testing::MessageWindow;
using dvr::testing::Posted;

// REWINDOR_MSG_SLOT with a slot code.
inline Posted SlotMessage(int code, LPARAM lParam) { return {REWINDOR_MSG_SLOT, static_cast<WPARAM>(code), lParam}; }

struct PlayReport {
  int index;
  int code;
  RewindorFrameInfo info;  // for frame reports
  std::string slotPath;    // for open failures: the slot's current path
};

class PlayLog {
 public:
  static void Callback(void* user, int index, int code, void* record);
  RewindorPlayCallbackPair Pair() { return {&PlayLog::Callback, this}; }
  std::vector<PlayReport> Take();

 private:
  std::mutex mutex_;
  std::vector<PlayReport> reports_;
};

struct DisplayReport {
  const void* pixels;
  int width;
  int height;
  std::string caption;
  bool otherFieldsZero;  // every field the playback library does not set is 0
  bool onesSet;
};

class DisplayLog {
 public:
  static int Callback(void* user, const DvrDisplayRecord* record);
  RewindorDisplayCallbackPair Pair() { return {&DisplayLog::Callback, this}; }
  std::vector<DisplayReport> Take();

 private:
  std::mutex mutex_;
  std::vector<DisplayReport> reports_;
};

}  // namespace rewindor::testing
