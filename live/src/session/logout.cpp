// Logout and the session release.
#include "dvr/platform.h"
#include "live/src/session/session_ops.h"
#include "live/src/state/device_types.h"
#include "live/src/state/library_state.h"

namespace onwatch {

// The guard is handed in by reference, which the lock analysis cannot follow
// across the call: the caller's guard holds the lock, and this is where it is
// handed on to the release for good.
void ReleaseSession(LibraryState& state, SessionLockGuard& held) NO_THREAD_SAFETY_ANALYSIS {
  state.sessions.Remove(held.session());
  // The memory goes with the last thread that still uses the session; from
  // now on nobody finds it in the table, and waiters for its lock see it released.
  held.ReleaseSessionForGood();
}

void ReleaseUnheldSession(LibraryState& state, Session& session) {
  SessionLockGuard held(session);
  if (held) ReleaseSession(state, held);
}

int LogoutSession(LibraryState& state, int n) {
  std::shared_ptr<Session> session = state.sessions.Find(n);
  if (!session) return 0;
  // Waits for a reconnection attempt of this session to end; kept for good.
  SessionLockGuard held(*session);
  if (!held) return 0;
  DvrLiveSession& record = session->record();
  AtomicField(record.running).store(0);
  AtomicField(record.loggingOut).store(1);
  int audioSession = n;
  state.audioSession.compare_exchange_strong(audioSession, 0);

  const Engine engine = state.CurrentEngine();
  bool optionEnabled = false;
  {
    dvr::MutexLock lock(session->dataLock());
    const DvrExtraOptionBlock* option = session->extraOption();
    optionEnabled = device_types::HasExtraOption(record.login.deviceType) && option != nullptr && option->enabled != 0;
  }
  if (optionEnabled) engine.Control(n, DVR_CONTROL_EXTRA_OPTION, 0);
  // Every session in the table was connected by the engine (a new login that
  // does not connect is released before anyone can log it out), and a lost
  // one keeps its threads, sockets and decoders in the engine until it is
  // disconnected, so the disconnect is not left to the logged-in flag; a
  // disconnect of a session the engine dropped already is harmless. After it
  // no engine callback for the session runs.
  engine.Disconnect(n);
  if (AddRecordFn addRecord = state.addRecord.load()) {
    std::string address = session->Address().address;
    addRecord(kRecordLogout, address.c_str());
  }
  ReleaseSession(state, held);
  return 1;
}

}  // namespace onwatch
