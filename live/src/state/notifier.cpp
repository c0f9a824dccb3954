// Posting to the host's registered window.
#include "live/src/state/notifier.h"

#include "dvr/platform.h"
#include "live/src/state/library_state.h"

namespace onwatch {

bool Notify(const LibraryState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = state.window.load();
  if (window == nullptr) return false;
  // PostMessageA queues the message and returns, so the reconnect worker can report while it holds
  // a session lock without waiting for the host to handle the message.
  return PostMessageA(window, message, wParam, lParam) != FALSE;
}

bool NotifySession(const LibraryState& state, int session, int what, LPARAM lParam) {
  return Notify(state, ONWATCH_MSG_SESSION(session), static_cast<WPARAM>(what), lParam);
}

}  // namespace onwatch
