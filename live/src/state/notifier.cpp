#include "live/src/state/notifier.h"

#include "dvr/platform.h"
#include "live/src/state/library_state.h"

namespace onwatch {

bool Notify(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = LibraryState::Get().window.load();
  if (window == nullptr) return false;
  return PostMessageA(window, message, wParam, lParam) != FALSE;
}

bool NotifySession(int session, int what, LPARAM lParam) {
  return Notify(ONWATCH_MSG_SESSION(session), static_cast<WPARAM>(what), lParam);
}

}  // namespace onwatch
