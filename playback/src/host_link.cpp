// The host window of the player.
#include "playback/src/host_link.h"

namespace rewindor {

bool HostWindow::SetIfNone(HWND hwnd) {
  HWND none = nullptr;
  // Null never claims the place, and a second window gets false.
  return hwnd != nullptr && hwnd_.compare_exchange_strong(none, hwnd, std::memory_order_acq_rel);
}

void HostWindow::ReplaceWith(HWND hwnd) {
  if (hwnd) hwnd_.store(hwnd, std::memory_order_release);
}

bool HostWindow::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
  // One load serves both the test and the post, so a concurrent ReplaceWith cannot swap the handle
  // in between.
  HWND hwnd = hwnd_.load(std::memory_order_acquire);
  return hwnd != nullptr && PostMessageA(hwnd, message, wParam, lParam) != FALSE;
}

}  // namespace rewindor
