// Logout and the session release.
#include "dvr/platform.h"
#include "live/src/session/session_ops.h"
#include "live/src/state/device_types.h"
#include "live/src/state/library_state.h"

namespace onwatch {

void ReleaseSession(Session& session) {
  LibraryState::Get().sessions.Remove(session);
  // The memory goes with the last thread that still uses the session; from
  // now on nobody finds it in the table, and waiters for its lock see it released.
  session.MarkReleased();
}

void ReleaseUnheldSession(Session& session) {
  if (session.AcquireSessionLock()) ReleaseSession(session);
}

int LogoutSession(int n) {
  LibraryState& state = LibraryState::Get();
  std::shared_ptr<Session> session = state.sessions.Find(n);
  if (!session) return 0;
  // Waits for a reconnection attempt of this session to end; kept for good.
  if (!session->AcquireSessionLock()) return 0;
  DvrLiveSession& record = session->record();
  AtomicField(record.running).store(0);
  AtomicField(record.loggingOut).store(1);
  int audioSession = n;
  state.audioSession.compare_exchange_strong(audioSession, 0);

  const Engine engine = state.CurrentEngine();
  bool optionEnabled = false;
  {
    std::lock_guard lock(session->dataLock());
    const DvrExtraOptionBlock* option = session->extraOption();
    optionEnabled = device_types::HasExtraOption(record.login.deviceType) && option != nullptr && option->enabled != 0;
  }
  if (optionEnabled) engine.Control(n, DVR_CONTROL_EXTRA_OPTION, 0);
  // After the disconnect no engine callback for the session runs.
  if (session->loggedIn()) engine.Disconnect(n);
  if (AddRecordFn addRecord = state.addRecord.load()) {
    std::string address = session->Address().address;
    addRecord(kRecordLogout, address.c_str());
  }
  ReleaseSession(*session);
  return 1;
}

}  // namespace onwatch
