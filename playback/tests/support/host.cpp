// The host side of the playback tests.
#include "playback/tests/support/host.h"

#include <cstring>
#include <ostream>
#include <utility>

namespace rewindor::testing {

// Turns the library's display and play callbacks into reports a test can collect with Take, which
// empties the log. The user pointer is the log itself, as handed out by Pair. The code decides
// what a play record points to: a slot for a failed open, frame information otherwise.
void PlayLog::Callback(void* user, int index, int code, void* record) {
  auto& log = *static_cast<PlayLog*>(user);
  PlayReport report{index, code, {}, {}};
  if (code == REWINDOR_PLAY_OPEN_FAILED) {
    report.slotPath = static_cast<const RewindorPlaySlot*>(record)->currentPath;
  } else {
    report.info = *static_cast<const RewindorFrameInfo*>(record);
  }
  std::lock_guard lock(log.mutex_);
  log.reports_.push_back(report);
}

std::vector<PlayReport> PlayLog::Take() {
  std::lock_guard lock(mutex_);
  return std::exchange(reports_, {});
}

int DisplayLog::Callback(void* user, const DvrDisplayRecord* record) {
  auto& log = *static_cast<DisplayLog*>(user);
  DvrDisplayRecord expected;
  // Clearing with memset also zeroes padding, which memcmp compares. The two flag fields are
  // copied over, so a wrong value there, say 5, clears onesSet but leaves otherFieldsZero true.
  std::memset(&expected, 0, sizeof expected);
  expected.name = record->name;
  expected.pixels = record->pixels;
  expected.width = record->width;
  expected.height = record->height;
  expected.one212 = record->one212;
  expected.one220 = record->one220;
  DisplayReport report{record->pixels, record->width, record->height, record->name,
                       std::memcmp(&expected, record, sizeof expected) == 0,
                       record->one212 == 1 && record->one220 == 1};
  std::lock_guard lock(log.mutex_);
  log.reports_.push_back(report);
  return 0;
}

std::vector<DisplayReport> DisplayLog::Take() {
  std::lock_guard lock(mutex_);
  return std::exchange(reports_, {});
}

}  // namespace rewindor::testing
