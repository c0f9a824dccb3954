// Switchdisplay, SwitchAudio and the map image switch.
//
// The library state's switch lock serialises these exports, so that a
// session's displayed flag, display mode and the audio session change
// together; it is taken before the table lock (nothing here takes another lock
// of the library). Login changes the audio session too, through the same atomic.
#include "live/src/frames/display_switch.h"

#include "live/src/state/library_state.h"

namespace onwatch {

namespace {

// Whether the engine hears of a session's new mode.
enum class Tell { kUnlessLost, kAlways };

void SetMode(LibraryState& state, Session& session, int mode, Tell tell) REQUIRES(state.switchLock) {
  AtomicField(session.record().displayMode).store(static_cast<uint8_t>(mode));
  if (tell == Tell::kAlways || !session.lost()) {
    state.CurrentEngine().SwitchDisplay(session.number(), mode);
  }
}

// Shows a hidden session: video, and audio when asked for and nobody else has it.
void Show(LibraryState& state, Session& session, bool withAudio, Tell tell) REQUIRES(state.switchLock) {
  DvrLiveSession& record = session.record();
  if (AtomicField(record.displayed).load() != 0) return;
  AtomicField(record.displayed).store(1);
  int mode = kModeVideo;
  if (withAudio && AtomicField(record.hasAudio).load() != 0) {
    int holder = 0;
    const int n = session.number();
    if (state.audioSession.compare_exchange_strong(holder, n) || holder == n) mode = kModeVideoAndAudio;
  }
  SetMode(state, session, mode, tell);
}

void Hide(LibraryState& state, Session& session) REQUIRES(state.switchLock) {
  DvrLiveSession& record = session.record();
  if (AtomicField(record.displayed).load() == 0) return;
  AtomicField(record.displayed).store(0);
  int holder = session.number();
  state.audioSession.compare_exchange_strong(holder, 0);
  SetMode(state, session, kModeHidden, Tell::kUnlessLost);
}

}  // namespace

void SwitchDisplay(LibraryState& state, int show, int hide, int n, bool withAudio) {
  if (n > SessionTable::kSlots && (show != 0 || hide != 0)) return;
  dvr::MutexLock lock(state.switchLock);
  if (show != 0) {
    if (n == 0) {
      for (const auto& session : state.sessions.All()) Show(state, *session, withAudio, Tell::kUnlessLost);
    } else if (auto session = state.sessions.Find(n)) {
      Show(state, *session, withAudio, Tell::kAlways);
    }
  } else if (hide != 0 || n == 0) {
    if (n == 0) {
      for (const auto& session : state.sessions.All()) Hide(state, *session);
    } else if (auto session = state.sessions.Find(n)) {
      Hide(state, *session);
    }
  } else {
    // Only n is shown, in slot order, so that a session hidden before it
    // hands the audio on (a number above 16 hides them all).
    const bool withPreference = state.audioPreference.load() != 0;
    for (const auto& session : state.sessions.All()) {
      if (session->number() == n) {
        Show(state, *session, withPreference, Tell::kUnlessLost);
      } else {
        Hide(state, *session);
      }
    }
  }
}

void SwitchSessionAudio(LibraryState& state, int n, bool on, bool remember) {
  dvr::MutexLock lock(state.switchLock);
  if (n == 0 || remember) state.audioPreference.store(on ? 1 : 0);
  if (n == 0) return;
  std::shared_ptr<Session> session = state.sessions.Find(n);
  if (!session || AtomicField(session->record().hasAudio).load() == 0) return;
  if (on) {
    // The session that had the audio keeps its mode.
    SetMode(state, *session, kModeVideoAndAudio, Tell::kUnlessLost);
    state.audioSession.store(n);
  } else {
    int holder = n;
    state.audioSession.compare_exchange_strong(holder, 0);
    SetMode(state, *session, kModeVideo, Tell::kUnlessLost);
  }
}

bool SessionHasAudio(const LibraryState& state, int n) {
  std::shared_ptr<Session> session = state.sessions.Find(n);
  return session && AtomicField(session->record().hasAudio).load() != 0;
}

void SwitchMapImageShow(LibraryState& state, int n, int show) {
  dvr::MutexLock lock(state.switchLock);
  std::shared_ptr<Session> session = state.sessions.Find(n);
  if (!session) return;
  DvrLiveSession& record = session->record();
  AtomicField(record.mapImageShow).store(show);
  // A session the host does not show is still shown on the map, or not.
  if (AtomicField(record.displayed).load() == 0) {
    state.CurrentEngine().SwitchDisplay(n, show != 0 ? kModeVideo : kModeHidden);
  }
}

}  // namespace onwatch
