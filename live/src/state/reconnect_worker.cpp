// The reconnect worker's loop and its visits of pending sessions.
// Lock order here: session lock, then table lock, then the signals' own mutex.
#include "live/src/state/reconnect_worker.h"

#include "live/src/state/library_state.h"
#include "live/src/state/notifier.h"

namespace onwatch {

namespace {

LPARAM RecordAddress(Session& session) { return reinterpret_cast<LPARAM>(&session.record()); }

// Clears the session's pending flag if it still holds its slot.
void ClearPendingOf(LibraryState& state, const Session& session) EXCLUDES(state.sessions.lock()) {
  dvr::MutexLock table(state.sessions.lock());
  if (state.sessions.HoldsLocked(session)) state.sessions.ClearPendingLocked(session.number());
}

// One visit of a pending session; holds its session lock throughout.
void VisitSession(LibraryState& state, Session& session, const ReconnectHooks& hooks) {
  SessionLockGuard guard(session);
  if (!guard) return;  // released while we waited; its pending flag went with it
  const int n = session.number();

  // A session that is logging out or no longer lost has nothing to reconnect.
  if (session.loggingOut() || !session.lost()) {
    ClearPendingOf(state, session);
    return;
  }

  DvrLiveSession& record = session.record();
  auto quickWait = AtomicField(record.quickWait);
  auto slowWait = AtomicField(record.slowWait);
  auto passes = AtomicField(record.reconnectPasses);
  auto stamp = AtomicField(record.reconnectStamp);

  bool tryNow = true;
  if (quickWait.load()) {
    tryNow = StampAgeSeconds(stamp.load()) >= kQuickWaitSeconds;
  } else if (slowWait.load()) {
    tryNow = StampAgeSeconds(stamp.load()) >= kSlowWaitSeconds;
  }

  if (tryNow) {
    NotifySession(state, n, ONWATCH_SESSION_RECONNECTING, RecordAddress(session));
    stamp.store(StampNow());
    if (hooks.relogin(state, guard) > 0) {
      hooks.startRun(state, guard);
      {
        // Reset under the table lock: a loss that queues a session after this
        // sets the event again after we reset it.
        dvr::MutexLock table(state.sessions.lock());
        if (state.sessions.HoldsLocked(session)) {
          state.sessions.ClearPendingLocked(n);
          if (state.sessions.PendingCountLocked() <= 0) state.signals.ResetReconnect();
        }
      }
      quickWait.store(0);
      slowWait.store(0);
      passes.store(0);
      return;
    }
    if (slowWait.load()) {
      stamp.store(StampNow());
    } else if (StampAgeSeconds(stamp.load()) < kFastFailureSeconds) {
      // A fast failure (the device refused at once): wait before hammering it.
      quickWait.store(1);
      stamp.store(StampNow());
    } else {
      quickWait.store(0);
    }
    NotifySession(state, n, ONWATCH_SESSION_RECONNECT_WAIT, RecordAddress(session));
  }

  // Every visit without success counts; the third settles into the slow wait.
  if (!slowWait.load() && passes.fetch_add(1) + 1 >= kPassesBeforeSlowWait) {
    stamp.store(StampNow());
    slowWait.store(1);
    quickWait.store(0);
    NotifySession(state, n, ONWATCH_SESSION_RECONNECT_WAIT, RecordAddress(session));
  }
}

}  // namespace

void RunReconnectWorker(LibraryState& state, ReconnectHooks hooks) {
  WorkerSignals& signals = state.signals;
  signals.WaitReconnect();
  for (;;) {
    if (state.closing.load() || signals.Stopped()) return;

    if (state.suspended.load()) {
      signals.ResetReconnect();
      signals.SetParked();
      signals.WaitReconnect();
      continue;
    }

    std::optional<int> found;
    {
      dvr::MutexLock table(state.sessions.lock());
      if (state.sessions.PendingCountLocked() > 0) found = state.sessions.NextPendingLocked(&state.scanPosition);
      // Reset under the table lock: a loss that sets a flag after this sets
      // the event again after we reset it.
      if (!found) signals.ResetReconnect();
    }
    if (!found) {
      signals.WaitReconnect();
      continue;
    }

    if (auto session = state.sessions.Find(*found)) VisitSession(state, *session, hooks);

    state.scanPosition = (state.scanPosition + 1) % SessionTable::kSlots;
    signals.Pause(CurrentClock(), kVisitPause);
    signals.WaitReconnect();
  }
}

}  // namespace onwatch
