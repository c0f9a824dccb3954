// The engine's error and status callback: losses, warnings, event notices.
// Takes the table lock (briefly) and a session's data lock, never a session lock.
#include "live/src/state/engine_events.h"

#include "common/date_time.h"
#include "common/status_text.h"
#include "live/src/state/library_state.h"
#include "live/src/state/notifier.h"

namespace onwatch {

namespace {

// Turns the engine's event codes into notifications and, for a loss, into work for the reconnect
// worker. HandleEngineEvent drops events while the library is suspended or when the session number
// is unknown, then dispatches on the code. A loss is recorded as a logout and notified first; only
// with the worker running is the session then marked lost and pending. An event notice is parsed
// into the session's own block, whose address goes out with the message.
void ConnectionLost(LibraryState& state, Session& session, long code) {
  const int n = session.number();
  if (AddRecordFn addRecord = state.addRecord.load()) {
    std::string address = session.Address().address;
    addRecord(kRecordLogout, address.c_str());
  }
  NotifySession(state, n, ONWATCH_SESSION_LOST, reinterpret_cast<LPARAM>(&session.record()));
  // Without a worker nothing is queued, and the record's loggedIn and running flags keep their
  // values.
  if (!state.workerRunning.load()) return;

  if (code == kEngineLostResetOption) {
    // This lock ends with its block, before the table lock is taken, because a data lock comes
    // after the table lock in the library's lock order.
    dvr::MutexLock lock(session.dataLock());
    session.record().login.connectOption1 = 0;
  }
  DvrLiveSession& record = session.record();
  bool queued = false;
  {
    dvr::MutexLock table(state.sessions.lock());
    // Checked under the table lock, so that a logout that releases the
    // session either sees the pending flag (and clears it) or prevents it.
    if (state.sessions.HoldsLocked(session) && !session.loggingOut()) {
      queued = true;
      AtomicField(record.loggedIn).store(0);
      AtomicField(record.running).store(0);
      AtomicField(record.lost).store(1);
      AtomicField(record.reconnectPasses).store(0);
      AtomicField(record.quickWait).store(0);
      AtomicField(record.slowWait).store(0);
      state.sessions.SetPendingLocked(n);
    }
  }
  // The pending flag is set before the signal, so the woken worker can find the session.
  if (queued) state.signals.SetReconnect();
}

void EventNotice(const LibraryState& state, Session& session, long text) {
  DvrEventNotice* notice = nullptr;
  {
    dvr::MutexLock lock(session.dataLock());
    notice = session.eventNotice();
    if (notice == nullptr) return;
    *notice = DvrEventNotice{};
    dvr::ParseStatusText(reinterpret_cast<const char*>(text), '\n', dvr::kStatusEvent, notice);
    // A notice with an unusable time is still sent, but its channel mask is marked absent.
    if (!dvr::IsValidSystemTime(notice->eventTime)) notice->channelMaskPresent = 0;
  }
  // Sent after the data lock is released, since no window message may be made under it.
  Notify(state, ONWATCH_MSG_EVENT_NOTICE, session.number(), reinterpret_cast<LPARAM>(notice));
}

}  // namespace

void HandleEngineEvent(LibraryState& state, long sessionNumber, long code, long text) {
  if (state.suspended.load()) return;
  std::shared_ptr<Session> session = state.sessions.Find(static_cast<int>(sessionNumber));
  if (!session) return;
  const int n = session->number();

  switch (code) {
    case kEngineLost:
    case kEngineLostResetOption:
    case kEngineLostOther:
      if (!session->loggingOut()) ConnectionLost(state, *session, code);
      break;
    case kEngineWarning:
      // The exchange lets one thread post: the first warning finds 0 and sends, and later ones
      // find 1 and stay silent while the flag remains set.
      if (!session->loggingOut() && AtomicField(session->record().warningPosted).exchange(1) == 0) {
        Notify(state, ONWATCH_MSG_ENGINE_WARNING(n), n, 0);
      }
      break;
    case kEngineNotice:
      // Same message as the warning, told apart by its last argument, 1 instead of 0, and not
      // limited to one.
      if (!session->loggingOut()) Notify(state, ONWATCH_MSG_ENGINE_WARNING(n), n, 1);
      break;
    case kEngineEventNotice:
      if (session->statusOnly()) EventNotice(state, *session, text);
      break;
    default:
      break;
  }
}

}  // namespace onwatch
