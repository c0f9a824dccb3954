// StartRun: starts the pictures of a logged-in session.
#include "live/src/session/session_ops.h"
#include "live/src/state/library_state.h"

namespace onwatch {

void StartRunLocked(LibraryState& state, SessionLockGuard& held, const DvrCallbackPair* display,
                    const DvrCallbackPair* second) {
  Session& session = held.session();
  if (session.loggingOut()) return;
  DvrLiveSession& record = session.record();
  if (display != nullptr) {
    AtomicField(record.displayUser).store(display->user);
    AtomicField(record.displayCallback).store(display->function);
  }
  if (second != nullptr) {
    AtomicField(record.secondUser).store(second->user);
    AtomicField(record.secondCallback).store(second->function);
  }
  const uint64_t now = StampNow();
  state.imageInfoTimer.store(now);
  state.bitsInfoTimer.store(now);
  const Engine engine = state.CurrentEngine();
  engine.SwitchDisplay(session.number(), record.displayMode);
  // The flip is the host's (LiveImageFlip changes it at any time), so it is
  // read under the data lock and the engine told without it.
  uint8_t imageFlip = 0;
  {
    dvr::MutexLock lock(session.dataLock());
    imageFlip = record.login.imageFlip;
  }
  if (imageFlip != 0) engine.Control(session.number(), DVR_CONTROL_IMAGE_FLIP, imageFlip);
  AtomicField(record.firstFrame).store(1);
  record.recordingState[0] = record.recordingState[1] = 0;
  AtomicField(record.running).store(1);
}

void StartRunAfterRelogin(LibraryState& state, SessionLockGuard& held) {
  StartRunLocked(state, held, nullptr, nullptr);
}

void StartRun(LibraryState& state, int n, const DvrCallbackPair* display, const DvrCallbackPair* second) {
  std::shared_ptr<Session> session = state.sessions.Find(n);
  if (!session) return;
  SessionLockGuard held(*session);
  if (held) StartRunLocked(state, held, display, second);
}

}  // namespace onwatch
