// The reconnect worker: the library's own thread that logs lost sessions in
// again, one visit a second, with a quick wait (6 s after a fast failure) and a
// slow wait (one attempt every 30 s after three visits without success).
#pragma once

#include "live/src/state/session.h"

namespace onwatch {

class LibraryState;

// The session operations of the layer above that the worker uses; it hands
// each the guard of the session lock it holds.
struct ReconnectHooks {
  int (*relogin)(LibraryState& state, SessionLockGuard& held);  // > 0 when logged in again
  void (*startRun)(LibraryState& state, SessionLockGuard& held);
};

// Visit timings; tests run them on their own clock.
inline constexpr auto kVisitPause = std::chrono::milliseconds(1000);
inline constexpr int kQuickWaitSeconds = 6;
inline constexpr int kSlowWaitSeconds = 30;
inline constexpr int kFastFailureSeconds = 8;
inline constexpr int kPassesBeforeSlowWait = 3;

// The thread's whole life; returns when the library closes.
void RunReconnectWorker(LibraryState& state, ReconnectHooks hooks);

}  // namespace onwatch
